/*
 * Converts between the trim dialog's chosen times in microseconds and the row record's trim start
 * and length. It also maps those times to and from seek-bar positions with a 64-bit product so
 * large durations do not overflow.
 */
#include "app/core/TrimChoice.h"

#include <cmath>

namespace vek {

TTrimStore TrimFromChoice(std::int64_t start, std::int64_t end, std::int64_t duration)
{
    TTrimStore store;
    // For example, a start of 2 s with an end of 1 s on a 10 s source fails the check, so the
    // length falls back to the full 10 s.
    const std::int64_t length =
        (0 <= start && start < end && end <= duration && end > 0) ? end - start : duration;
    if (length <= 0) {
        return store;
    }
    store.TrimStart = start > 0 ? start : 0;
    // A stored length of 0 means "to the end". With a 10,000,000 µs source, a length of 9,999,500
    // lies within 1000 µs of the end and is stored as 0.
    store.TrimLength = (length < 1000 || duration - length < 1000 || length == duration) ? 0 : length;
    store.ColumnChanged = true;
    store.ColumnLength = length;
    return store;
}

void StoreTrim(const TTrimStore& store, TlvFilesRecord& record)
{
    record.TrimStart = store.TrimStart;
    record.TrimLength = store.TrimLength;
}

std::int64_t ShownTrimStart(const TlvFilesRecord& record) { return record.TrimStart >= 0 ? record.TrimStart : 0; }

std::int64_t ShownTrimEnd(const TlvFilesRecord& record, std::int64_t duration)
{
    return record.TrimLength > 0 ? record.TrimStart + record.TrimLength : duration;
}

int TrackMark(int max, std::int64_t time, std::int64_t duration)
{
    if (duration <= 0) {
        return 0;
    }
    // The product is formed in 64 bits: a max of 1000, time of 5,000,000 and duration of
    // 10,000,000 gives 500.
    return static_cast<int>(static_cast<std::int64_t>(max) * time / duration);
}

std::int64_t TrackTime(int position, int max, std::int64_t duration)
{
    if (max <= 0) {
        return 0;
    }
    // Truncation toward zero: position 333 of 1000 on a 10,000,000 µs source gives 3,330,000.
    return static_cast<std::int64_t>(std::trunc(static_cast<double>(position) / max * static_cast<double>(duration)));
}

} // namespace vek

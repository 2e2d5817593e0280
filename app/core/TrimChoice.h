#pragma once
// The trim dialog's arithmetic: what OK stores from the chosen start and end, and where the
// seek bar's marks and seeks land.
#include <cstdint>

#include "app/core/LvFilesRecord.h"

namespace vek {

struct TTrimStore {
    std::int64_t TrimStart = 0;
    std::int64_t TrimLength = 0; // 0: to the end of the source
    // The row's trimmed-length column is set to ColumnLength only when this is true.
    bool ColumnChanged = false;
    std::int64_t ColumnLength = 0;
};

// OK with the chosen start and end (µs) of a source of the given duration. An empty,
// reversed or out-of-range choice falls back to the whole source (keeping a start > 0).
TTrimStore TrimFromChoice(std::int64_t startTime, std::int64_t endTime, std::int64_t duration);
// Writes the result into the row's record.
void StoreTrim(const TTrimStore& store, TlvFilesRecord& record);

// What a showing starts from: the record's start, and its end (start + length, or the
// whole duration without a length).
std::int64_t ShownTrimStart(const TlvFilesRecord& record);
std::int64_t ShownTrimEnd(const TlvFilesRecord& record, std::int64_t duration);

// A seek-bar mark for a time: max * time div duration (0 without a duration).
int TrackMark(int max, std::int64_t time, std::int64_t duration);
// The time a seek-bar position stands for: Trunc(position / max * duration).
std::int64_t TrackTime(int position, int max, std::int64_t duration);

} // namespace vek

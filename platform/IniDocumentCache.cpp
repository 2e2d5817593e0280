#include "platform/IniDocumentCache.h"

#include "platform/FileReplace.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>

namespace vek {

namespace {

struct TFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};

    bool operator==(const TFileStamp& other) const
    {
        return Device == other.Device && Inode == other.Inode && Size == other.Size &&
               Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec &&
               Changed.tv_sec == other.Changed.tv_sec && Changed.tv_nsec == other.Changed.tv_nsec;
    }
};

std::optional<TFileStamp> StampOf(const std::string& fileName)
{
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return TFileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// A file changed within the last moments may change again inside the same tick of a coarse
// file clock (or a file system that keeps whole seconds) without its stamp showing it: such
// a file is read afresh each time until it has settled.
std::atomic<std::int64_t> settleNanoseconds{3'000'000'000};

std::int64_t Nanoseconds(const timespec& time) { return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

bool Settled(const TFileStamp& stamp)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t last = std::max(Nanoseconds(stamp.Modified), Nanoseconds(stamp.Changed));
    return Nanoseconds(now) - last >= settleNanoseconds.load();
}

struct TEntry {
    TFileStamp Stamp;
    std::shared_ptr<const TIniDocument> Document;
};

// Few files are read at once (the settings, the format file); tests make many.
constexpr std::size_t MaxEntries = 8;

std::mutex& CacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::list<TEntry>& Entries()
{
    static std::list<TEntry> entries;
    return entries;
}

const std::shared_ptr<const TIniDocument>& EmptyDocument()
{
    static const std::shared_ptr<const TIniDocument> empty = std::make_shared<const TIniDocument>();
    return empty;
}

} // namespace

std::shared_ptr<const TIniDocument> TIniDocumentCache::Read(const std::string& fileName, std::size_t maxBytes)
{
    const std::optional<TFileStamp> before = StampOf(fileName);
    if (before) {
        std::lock_guard lock(CacheMutex());
        for (const TEntry& entry : Entries()) {
            if (entry.Stamp == *before) {
                return entry.Document;
            }
        }
    }
    const TLoadedFile file = LoadFile(fileName, maxBytes);
    if (file.State != TFileState::fsLoaded) {
        return EmptyDocument();
    }
    auto document = std::make_shared<const TIniDocument>(file.Text);
    // Kept only when nothing changed the file while it was read.
    const std::optional<TFileStamp> after = StampOf(fileName);
    if (before && after && *before == *after && Settled(*after)) {
        std::lock_guard lock(CacheMutex());
        std::list<TEntry>& entries = Entries();
        entries.push_front({*after, document});
        if (entries.size() > MaxEntries) {
            entries.pop_back();
        }
    }
    return document;
}

void TIniDocumentCache::SetSettleTime(std::chrono::nanoseconds time) { settleNanoseconds = time.count(); }

void TIniDocumentCache::Forget()
{
    std::lock_guard lock(CacheMutex());
    Entries().clear();
}

} // namespace vek

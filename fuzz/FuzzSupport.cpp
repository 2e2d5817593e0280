/*
 * Serves the fuzzer's bytes as a file under the "fuzzmem:" prefix. SetMemoryInput stores only a
 * pointer and size in one shared record. Each open made through the opener that
 * RegisterMemoryInput installs gets a stream with its own copy of that record and its own read
 * position. The file also loads and pins the media libraries, quiets logging, and makes temporary
 * folders that are removed when the process exits.
 */
#include "fuzz/FuzzSupport.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "media/FFLogger.h"
#include "media/FFmpegLoader.h"
#include "media/LibraryFileOpener.h"

namespace vekfuzz {

const char* const MemoryInputPrefix = "fuzzmem:";

namespace {

// A view of bytes owned by the fuzzer; nothing here frees them.
struct TMemoryBytes {
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
};

TMemoryBytes& CurrentBytes()
{
    static TMemoryBytes bytes;
    return bytes;
}

// A read-only view of the fuzzer's bytes.
class TMemoryStream final : public vek::TCustomStream {
public:
    // Copies the pointer and size, not the bytes, so a later SetMemoryInput leaves an open stream
    // reading its old bytes.
    explicit TMemoryStream(TMemoryBytes bytes) : bytes_(bytes) {}

    int Read(std::uint8_t* buffer, int size) override
    {
        if (size < 0) {
            return AVERROR(EINVAL);
        }
        // Seek never sets position_ past Size, and Read advances by at most left, so this
        // subtraction cannot wrap.
        const std::size_t left = bytes_.Size - position_;
        // With 10 bytes and position_ 8, a request for 4 gives n = 2.
        const std::size_t n = std::min(left, static_cast<std::size_t>(size));
        if (n == 0) {
            return AVERROR_EOF;
        }
        std::memcpy(buffer, bytes_.Data + position_, n);
        position_ += n;
        return static_cast<int>(n);
    }

    int Write(const std::uint8_t*, int) override { return AVERROR(EBADF); }

    std::int64_t Seek(std::int64_t offset, int whence) override
    {
        const auto size = static_cast<std::int64_t>(bytes_.Size);
        std::int64_t target;
        switch (whence) {
        // Reports the total length without moving the position.
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = static_cast<std::int64_t>(position_) + offset;
            break;
        case SEEK_END:
            target = size + offset;
            break;
        default:
            return AVERROR(EINVAL);
        }
        // A target equal to size is accepted, and the next Read then returns AVERROR_EOF. For
        // example, with 100 bytes, SEEK_END with offset -10 lands on 90.
        if (target < 0 || target > size) {
            return AVERROR(EINVAL);
        }
        position_ = static_cast<std::size_t>(target);
        return target;
    }

private:
    TMemoryBytes bytes_;
    std::size_t position_ = 0;
};

std::vector<std::filesystem::path>& FoldersToRemove()
{
    static std::vector<std::filesystem::path> folders;
    return folders;
}

void RemoveFolders()
{
    for (const auto& folder : FoldersToRemove()) {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing during exit.
        std::filesystem::remove_all(folder, error);
    }
}

} // namespace

void LoadMediaLibraries()
{
    if (!vek::FFmpegLoader().Load(vek::ConverterLibSet)) {
        std::fprintf(stderr, "fuzz: %s\n", vek::FFmpegLoader().LastError().c_str());
        std::abort();
    }
    // Pinned for the life of the process: a report at exit can then name their functions.
    for (int i = 0; i < vek::FFmpegLoader().LibraryCount(); ++i) {
        if (vek::FFmpegLoader().LoadedLib(i)) {
            const std::string name = std::filesystem::path(vek::FFmpegLoader().ResolvedFileName(i)).filename();
            // RTLD_NOLOAD only finds a library that is already loaded, and RTLD_NODELETE keeps it
            // mapped after later unloads.
            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
    }
}

void QuietLogs()
{
    vek::FFLogger().SetLogLevel(vek::llQuiet);
}

void RegisterMemoryInput()
{
    vek::RegisterCustomInput(MemoryInputPrefix, [](const std::string&, int flags, int* error)
                                 -> std::unique_ptr<vek::TCustomStream> {
        // Write opens are refused with EACCES.
        if (flags & AVIO_FLAG_WRITE) {
            *error = AVERROR(EACCES);
            return nullptr;
        }
        // Each open takes the bytes that the latest SetMemoryInput set.
        return std::make_unique<TMemoryStream>(CurrentBytes());
    });
}

void SetMemoryInput(const std::uint8_t* data, std::size_t size)
{
    CurrentBytes() = TMemoryBytes{data, size};
}

std::string ScratchFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern's own buffer is
    // passed.
    if (!mkdtemp(pattern.data())) {
        std::perror("fuzz: mkdtemp");
        std::abort();
    }
    // Registers the cleanup only once, when the first folder is made.
    if (FoldersToRemove().empty()) {
        std::atexit(RemoveFolders);
    }
    FoldersToRemove().push_back(pattern);
    return pattern;
}

} // namespace vekfuzz

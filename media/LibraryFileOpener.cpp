/*
 * Sends names to the media libraries either unchanged or through a custom AVIOContext over a
 * TCustomStream. OpenCustomStream decides: the "unicode:utf8:" prefix opens a POSIX file stream, a
 * registered prefix calls the longest-matching factory, and any other name returns false so the
 * library opens it. MakeCustomIO wraps the stream in a context whose callbacks forward to it. Each
 * successful open is kept in the registry under its AVIOContext pointer until the matching Close
 * call takes it out and destroys context, buffer and stream together. One mutex guards both the
 * factories and the open contexts.
 */
#include "media/LibraryFileOpener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "media/LibraryFileName.h"

namespace vek {

namespace {

constexpr int kIOBufferSize = 32768;

// The file behind a "unicode:utf8:" name, opened with the system's own calls.
class TPosixFileStream final : public TCustomStream {
public:
    explicit TPosixFileStream(int fd) : fd_(fd) {}
    ~TPosixFileStream() override { ::close(fd_); }
    TPosixFileStream(const TPosixFileStream&) = delete;
    TPosixFileStream& operator=(const TPosixFileStream&) = delete;

    int Read(std::uint8_t* buffer, int size) override
    {
        ssize_t n;
        // A read interrupted by a signal is retried; any other failure becomes an AVERROR built
        // from errno, and 0 at end of file is passed up for ReadPacket to turn into AVERROR_EOF.
        do {
            n = ::read(fd_, buffer, static_cast<size_t>(size));
        } while (n < 0 && errno == EINTR);
        return n < 0 ? AVERROR(errno) : static_cast<int>(n);
    }

    int Write(const std::uint8_t* buffer, int size) override
    {
        // The context hands over whole buffers and cannot take a short count back.
        int done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd_, buffer + done, static_cast<size_t>(size - done));
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return AVERROR(errno);
            }
            done += static_cast<int>(n);
        }
        return done;
    }

    std::int64_t Seek(std::int64_t offset, int whence) override
    {
        if (whence == AVSEEK_SIZE) {
            struct stat info {};
            return ::fstat(fd_, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : AVERROR(errno);
        }
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
            return AVERROR(EINVAL);
        }
        const off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
        return position < 0 ? AVERROR(errno) : static_cast<std::int64_t>(position);
    }

private:
    int fd_;
};

// Read-only: must exist. Write-only and read-write: created or truncated. Any failure is
// reported as a missing file.
std::unique_ptr<TCustomStream> OpenPosixFile(const std::string& path, int flags, int* error)
{
    // READ_WRITE is tested first because its bits include AVIO_FLAG_WRITE; a plain read flag (or
    // none) keeps O_RDONLY, which fails on a missing file.
    int mode = O_RDONLY;
    if ((flags & AVIO_FLAG_READ_WRITE) == AVIO_FLAG_READ_WRITE) {
        mode = O_RDWR | O_CREAT | O_TRUNC;
    } else if (flags & AVIO_FLAG_WRITE) {
        mode = O_WRONLY | O_CREAT | O_TRUNC;
    }
    // An empty path is never opened. 0666 is the mode of a created file before the process umask,
    // and O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), mode | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = AVERROR(ENOENT);
        return nullptr;
    }
    struct stat info {};
    // Opening a directory read-only succeeds, so fstat is needed to turn it away; the descriptor
    // is closed here because no stream owns it yet.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        *error = AVERROR(ENOENT);
        return nullptr;
    }
    return std::make_unique<TPosixFileStream>(fd);
}

// The library's callbacks over a TCustomStream: nothing may be thrown back through C.
int ReadPacket(void* opaque, std::uint8_t* buffer, int size)
{
    try {
        const int n = static_cast<TCustomStream*>(opaque)->Read(buffer, size);
        // The library takes only AVERROR_EOF as the end of the stream, so a 0-byte read is turned
        // into it; any exception becomes AVERROR(EIO).
        return n == 0 ? AVERROR_EOF : n;
    } catch (...) {
        return AVERROR(EIO);
    }
}

int WritePacket(void* opaque, std::uint8_t* buffer, int size)
{
    try {
        return static_cast<TCustomStream*>(opaque)->Write(buffer, size);
    } catch (...) {
        return AVERROR(EIO);
    }
}

std::int64_t SeekStream(void* opaque, std::int64_t offset, int whence)
{
    try {
        return static_cast<TCustomStream*>(opaque)->Seek(offset, whence & ~AVSEEK_FORCE);
    } catch (...) {
        return AVERROR(EIO);
    }
}

// A custom AVIOContext with its buffer and stream.
struct TCustomIO {
    std::unique_ptr<TCustomStream> Stream;
    AVIOContext* Context = nullptr;

    TCustomIO() = default;
    TCustomIO(const TCustomIO&) = delete;
    TCustomIO& operator=(const TCustomIO&) = delete;
    // The body frees the context before the member Stream is destroyed, so the stream outlives the
    // context that points at it.
    ~TCustomIO()
    {
        if (Context) {
            // The library may have replaced the buffer (seek-back); free the current one.
            ff::av_freep(&Context->buffer);
            ff::avio_context_free(&Context);
        }
    }
};

std::unique_ptr<TCustomIO> MakeCustomIO(std::unique_ptr<TCustomStream> stream, bool writable)
{
    auto io = std::make_unique<TCustomIO>();
    io->Stream = std::move(stream);
    auto* buffer = static_cast<unsigned char*>(ff::av_malloc(kIOBufferSize));
    if (!buffer) {
        return nullptr;
    }
    io->Context = ff::avio_alloc_context(buffer, kIOBufferSize, writable ? 1 : 0, io->Stream.get(), &ReadPacket,
                                         &WritePacket, &SeekStream);
    if (!io->Context) {
        // avio_alloc_context keeps no hold on the buffer when it fails, so the buffer is freed
        // here; io, whose Context is still null, then releases only the stream.
        ff::av_free(buffer);
        return nullptr;
    }
    return io;
}

struct TRegistry {
    std::mutex Mutex;
    std::map<std::string, TCustomStreamFactory> Factories;
    std::unordered_map<AVIOContext*, std::unique_ptr<TCustomIO>> OpenIO;
};

TRegistry& Registry()
{
    // Lives until exit: a context still open then must not be freed after the libraries went.
    static auto* registry = new TRegistry();
    return *registry;
}

void Track(std::unique_ptr<TCustomIO> io)
{
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    AVIOContext* key = io->Context;
    registry.OpenIO[key] = std::move(io);
}

std::unique_ptr<TCustomIO> Untrack(AVIOContext* context)
{
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    auto found = registry.OpenIO.find(context);
    if (found == registry.OpenIO.end()) {
        return nullptr;
    }
    // The entry is moved out and erased under the lock but returned, so the caller destroys the
    // context after the lock is released.
    std::unique_ptr<TCustomIO> io = std::move(found->second);
    registry.OpenIO.erase(found);
    return io;
}

// False when the libraries open the name themselves; otherwise true with the stream or,
// when it could not be opened, nullptr and *error.
bool OpenCustomStream(const std::string& name, int flags, std::unique_ptr<TCustomStream>& stream, int* error)
{
    constexpr size_t unicodeLength = sizeof UnicodeProtocolPrefix - 1;
    // Checked before the registry, so a factory registered under a prefix such as "unicode:" never
    // serves these names; the file path is whatever follows the prefix.
    if (name.compare(0, unicodeLength, UnicodeProtocolPrefix) == 0) {
        stream = OpenPosixFile(name.substr(unicodeLength), flags, error);
        return true;
    }
    TCustomStreamFactory factory;
    {
        TRegistry& registry = Registry();
        std::lock_guard lock(registry.Mutex);
        // Longest match: with "opendvd:" and "opendvd:x:" both registered, "opendvd:x:1" picks the
        // second. Distinct prefixes of equal length cannot both match, so map order does not
        // matter.
        size_t longest = 0;
        for (const auto& [prefix, candidate] : registry.Factories) {
            if (prefix.size() > longest && name.compare(0, prefix.size(), prefix) == 0) {
                longest = prefix.size();
                factory = candidate;
            }
        }
    }
    // The factory was copied out of the map, so it runs without the mutex, and a call back into
    // the registry cannot deadlock.
    if (!factory) {
        return false;
    }
    *error = 0;
    stream = factory(name, flags, error);
    if (!stream && *error >= 0) {
        *error = AVERROR(EIO);
    }
    return true;
}

} // namespace

std::string ToLibraryOutputName(const std::string& name)
{
    std::string library = ToLibraryFileName(name);
    // The name is already wrapped (an existing file), or it is not the address of an unknown
    // scheme (also the case before the libraries are loaded); either way it goes out as
    // ToLibraryFileName made it.
    if (library != name || !ReadsLikeUnknownAddress(name)) {
        return library;
    }
    {
        TRegistry& registry = Registry();
        std::lock_guard lock(registry.Mutex);
        // Any registered prefix that starts the name leaves it for the factory, with no
        // longest-match rule. "Movie: Part 2.mkv" matches none and becomes "unicode:utf8:Movie:
        // Part 2.mkv".
        for (const auto& entry : registry.Factories) {
            if (name.compare(0, entry.first.size(), entry.first) == 0) {
                return library;
            }
        }
    }
    return UnicodeProtocolPrefix + name;
}

void RegisterCustomInput(const std::string& prefix, TCustomStreamFactory factory)
{
    if (prefix.empty()) {
        return;
    }
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    if (factory) {
        registry.Factories[prefix] = std::move(factory);
    } else {
        registry.Factories.erase(prefix);
    }
}

void UnregisterCustomInput(const std::string& prefix)
{
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    registry.Factories.erase(prefix);
}

int OpenLibraryInput(AVFormatContext** ctx, const std::string& libraryName, const AVInputFormat* format,
                     AVDictionary** options)
{
    if (!ctx) {
        return AVERROR(EINVAL);
    }
    std::unique_ptr<TCustomStream> stream;
    int error = 0;
    if (!OpenCustomStream(libraryName, AVIO_FLAG_READ, stream, &error)) {
        return ff::avformat_open_input(ctx, libraryName.c_str(), format, options);
    }
    // Like the library: a context the caller allocated is freed on failure.
    auto fail = [ctx](int code) {
        if (*ctx) {
            ff::avformat_free_context(*ctx);
            *ctx = nullptr;
        }
        return code;
    };
    if (!stream) {
        return fail(error);
    }
    std::unique_ptr<TCustomIO> io = MakeCustomIO(std::move(stream), false);
    if (!io) {
        return fail(AVERROR(ENOMEM));
    }
    if (!*ctx && !(*ctx = ff::avformat_alloc_context())) {
        return AVERROR(ENOMEM);
    }
    (*ctx)->pb = io->Context;
    // The library sets AVFMT_FLAG_CUSTOM_IO and leaves the context to us, on failure too.
    const int ret = ff::avformat_open_input(ctx, libraryName.c_str(), format, options);
    // Only a successful open is tracked; on failure io goes out of scope and frees the context,
    // buffer and stream.
    if (ret >= 0) {
        Track(std::move(io));
    }
    return ret;
}

void CloseLibraryInput(AVFormatContext** ctx)
{
    if (!ctx || !*ctx) {
        return;
    }
    // avformat_close_input frees *ctx, so pb is read first; the entry that Untrack returns is
    // destroyed at once, freeing context, buffer and stream.
    AVIOContext* custom = ((*ctx)->flags & AVFMT_FLAG_CUSTOM_IO) ? (*ctx)->pb : nullptr;
    ff::avformat_close_input(ctx);
    if (custom) {
        // Only ours are found; a caller's own custom I/O stays the caller's.
        Untrack(custom);
    }
}

std::vector<std::pair<std::string, std::string>> LibraryInputConversionOptions(const AVFormatContext* ctx)
{
    if (!ctx || !(ctx->flags & AVFMT_FLAG_CUSTOM_IO) || !ctx->pb) {
        return {};
    }
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    // Found only for contexts this helper tracks; the stream's virtual is called while the mutex
    // is held.
    const auto found = registry.OpenIO.find(ctx->pb);
    return found == registry.OpenIO.end() ? std::vector<std::pair<std::string, std::string>>{}
                                          : found->second->Stream->ConversionOptions();
}

TCustomInputFacts LibraryInputFacts(const AVFormatContext* ctx)
{
    if (!ctx || !(ctx->flags & AVFMT_FLAG_CUSTOM_IO) || !ctx->pb) {
        return {};
    }
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    const auto found = registry.OpenIO.find(ctx->pb);
    return found == registry.OpenIO.end() ? TCustomInputFacts{} : found->second->Stream->InputFacts();
}

int OpenLibraryOutput(AVIOContext** pb, const std::string& libraryName, int flags)
{
    if (!pb) {
        return AVERROR(EINVAL);
    }
    *pb = nullptr;
    std::unique_ptr<TCustomStream> stream;
    int error = 0;
    if (!OpenCustomStream(libraryName, flags, stream, &error)) {
        return ff::avio_open(pb, libraryName.c_str(), flags);
    }
    if (!stream) {
        return error;
    }
    // The context is writable only when AVIO_FLAG_WRITE is set, which READ_WRITE includes; a
    // read-only open gets a read-only context.
    std::unique_ptr<TCustomIO> io = MakeCustomIO(std::move(stream), (flags & AVIO_FLAG_WRITE) != 0);
    if (!io) {
        return AVERROR(ENOMEM);
    }
    *pb = io->Context;
    Track(std::move(io));
    return 0;
}

void CloseLibraryOutput(AVIOContext** pb)
{
    if (!pb || !*pb) {
        return;
    }
    // A context this helper did not make came from avio_open and is closed by the library.
    std::unique_ptr<TCustomIO> io = Untrack(*pb);
    if (!io) {
        ff::avio_closep(pb);
        return;
    }
    // Buffered bytes go out through WritePacket while the stream still exists; the TCustomIO
    // destructor frees context and buffer without flushing.
    ff::avio_flush(*pb);
    io.reset();
    *pb = nullptr;
}

int OpenCustomIOCount()
{
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    return static_cast<int>(registry.OpenIO.size());
}

} // namespace vek

/*
 * Reads small regular files whole and replaces them atomically. LoadFile opens without blocking,
 * checks the kind and size with fstat, and reads in 64 KiB chunks. It checks the size again as the
 * data arrives. ReplaceFile writes a uniquely named temporary file beside the target, copies the
 * old mode and owner, syncs and closes it, renames it over the target and syncs the folder. TFd
 * closes descriptors on every return path.
 */
#include "platform/FileReplace.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vek {

namespace {

std::string ErrnoText(int code) { return std::system_category().message(code); }

// Closes a descriptor on every path.
class TFd {
public:
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }
    // Closes now so that the caller sees the error of the last flush.
    int Close()
    {
        // fd_ becomes -1 even when close fails, so the destructor never closes the same number a
        // second time.
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// write may take fewer bytes than asked: 100 bytes may go as 60, then 40, with p advancing each
// time. EINTR retries; any other error is stored in error and ends the loop.
bool WriteAll(int fd, const std::string& text, int& error)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Shared by every call and thread of the process, so each temporary name it builds has a new
// number; fetch_add keeps concurrent callers apart.
std::atomic<unsigned> g_tempCounter{0};

} // namespace

TLoadedFile LoadFile(const std::string& path, std::size_t maxBytes)
{
    TLoadedFile result;
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) {
        const int e = errno;
        // ENOTDIR covers a path that goes through a file, such as "a.txt/b", which counts as
        // missing just like ENOENT.
        if (e == ENOENT || e == ENOTDIR) {
            result.State = TFileState::fsMissing;
        } else {
            result.State = TFileState::fsUnreadable;
            result.Error = ErrnoText(e);
        }
        return result;
    }
    struct stat st {};
    // Checked on the opened descriptor rather than the path, so the object read is the one that
    // was checked.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.State = TFileState::fsUnreadable;
        result.Error = "not a regular file";
        return result;
    }
    // A first check from the metadata; the loop below checks again because the file may grow while
    // it is read.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        result.State = TFileState::fsUnreadable;
        result.Error = "larger than " + std::to_string(maxBytes) + " bytes";
        return result;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.State = TFileState::fsUnreadable;
            result.Error = ErrnoText(errno);
            return result;
        }
        if (n == 0) {
            break;
        }
        // With maxBytes 100 and 80 bytes read, a further 30-byte chunk fails here rather than
        // returning a cut-off text.
        if (text.size() + static_cast<size_t>(n) > maxBytes) {
            result.State = TFileState::fsUnreadable;
            result.Error = "larger than " + std::to_string(maxBytes) + " bytes";
            return result;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    result.State = TFileState::fsLoaded;
    result.Text = std::move(text);
    return result;
}

std::string ReplaceFile(const std::string& path, const std::string& text)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    // A bare name such as "settings.ini" has no parent path, so the temporary file goes in the
    // current folder.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // A path ending in a separator, such as "conf/", has no file name.
    if (!target.has_filename()) {
        return "no file name";
    }

    struct stat old {};
    // A missing target is allowed: the file is then created, and no mode or owner is copied.
    const bool hadOld = ::stat(path.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) {
        return "not a regular file";
    }

    // The temporary file must live in the same folder: rename is atomic only within one
    // file system. O_EXCL with a unique name keeps two writers from sharing one.
    std::string tempPath;
    int fdValue = -1;
    // Each try takes a new counter value, giving names like ".settings.ini.tmp1234-0" for process
    // 1234. Only EEXIST, a name already taken, leads to another try; any other error ends the
    // call.
    for (int attempt = 0; attempt < 100 && fdValue < 0; ++attempt) {
        tempPath = (folder / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                              std::to_string(g_tempCounter.fetch_add(1))))
                       .string();
        fdValue = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fdValue < 0 && errno != EEXIST) {
            return ErrnoText(errno);
        }
    }
    if (fdValue < 0) {
        return "cannot create a temporary file";
    }
    TFd fd(fdValue);
    // Closes the temporary if still open and deletes it. code is taken when fail is called, so
    // errno changes from close or unlink cannot replace it.
    auto fail = [&](int code) {
        if (fd.Get() >= 0) {
            fd.Close();
        }
        ::unlink(tempPath.c_str());
        return ErrnoText(code);
    };

    int error = 0;
    if (!WriteAll(fd.Get(), text, error)) {
        return fail(error);
    }
    if (hadOld) {
        ::fchmod(fd.Get(), old.st_mode & 07777);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            // Best effort: only a privileged writer can hand the file back to its owner.
            [[maybe_unused]] const int ignored = ::fchown(fd.Get(), old.st_uid, old.st_gid);
        }
    }
    // The data must be on disk before the rename, or a crash could leave the target name on an
    // empty or partial file.
    if (::fsync(fd.Get()) != 0) {
        return fail(errno);
    }
    if (fd.Close() != 0) {
        return fail(errno);
    }
    // rename swaps the target in one step; when it fails the target still holds its old content.
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        return fail(errno);
    }
    // Make the rename itself durable; the data is already safe, so errors here are ignored.
    TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) {
        ::fsync(dir.Get());
    }
    return {};
}

} // namespace vek

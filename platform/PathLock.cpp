#include "platform/PathLock.h"

#include <filesystem>
#include <map>
#include <memory>

namespace vek {

std::string ResolvedFilePath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec) {
        return fs::path(path).lexically_normal().string();
    }
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal().string() : resolved.string();
}

std::mutex& FileLock(const std::string& resolvedPath)
{
    static std::mutex tableLock;
    // Entries are never removed: a program touches a handful of files, and a removed entry
    // could still be held by another thread.
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    std::lock_guard guard(tableLock);
    std::unique_ptr<std::mutex>& entry = locks[resolvedPath];
    if (!entry) {
        entry = std::make_unique<std::mutex>();
    }
    return *entry;
}

} // namespace vek

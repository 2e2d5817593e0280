#include "platform/UserFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "platform/Text.h"

namespace vek {

namespace {

std::string WithoutTrailingSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string UserDirsFile()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    const std::string base = (xdg && xdg[0] == '/') ? std::string(xdg) : HomeFolder() + "/.config";
    return WithoutTrailingSlash(base) + "/user-dirs.dirs";
}

// The value of a line NAME="..." of user-dirs.dirs: a quoted absolute path or one that
// starts with $HOME; backslashes escape the next character. Empty when unusable.
std::string UserDirValue(const std::string& line, const std::string& name)
{
    const std::string text = TrimWhitespace(line);
    if (text.compare(0, name.size() + 1, name + "=") != 0) {
        return {};
    }
    std::string value = text.substr(name.size() + 1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return {};
    }
    value = value.substr(1, value.size() - 2);
    std::string path;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
        }
        path += value[i];
    }
    if (path == "$HOME" || path.compare(0, 6, "$HOME/") == 0) {
        path = HomeFolder() + path.substr(5);
    }
    return path.empty() || path.front() != '/' ? std::string() : WithoutTrailingSlash(path);
}

} // namespace

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home) {
        return WithoutTrailingSlash(home);
    }
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    const int error = ::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found);
    if (error == 0 && found && found->pw_dir && *found->pw_dir) {
        return WithoutTrailingSlash(found->pw_dir);
    }
    return "/tmp";
}

std::string UserVideosFolder()
{
    std::ifstream file(UserDirsFile());
    std::string found;
    for (std::string line; std::getline(file, line);) {
        // The last line wins, as when the file is sourced by a shell.
        if (std::string value = UserDirValue(line, "XDG_VIDEOS_DIR"); !value.empty()) {
            found = value;
        }
    }
    if (!found.empty()) {
        return found;
    }
    const std::string home = HomeFolder();
    return (home == "/" ? std::string() : home) + "/Videos";
}

bool EnsureFolder(const std::string& folder)
{
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        return true;
    }
    std::filesystem::create_directories(folder, ec);
    return !ec && std::filesystem::is_directory(folder, ec);
}

} // namespace vek

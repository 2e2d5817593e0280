#include "platform/ProgramFolder.h"

#include "platform/UserFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace vek {

namespace {

const char* const kConfigFolderName = "vek-dvd-ripper";

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

bool IsWritableFolder(const std::string& folder)
{
    struct stat st {};
    // access() also reports a read-only file system (EROFS), even to root.
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string UserConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    const std::string base = (xdg && xdg[0] == '/') ? std::string(xdg) : WithSlash(HomeFolder()) + ".config";
    return WithSlash(base) + kConfigFolderName + "/";
}

// PREFIX/ for a program folder PREFIX/bin/, else empty.
std::string InstallPrefixOf(const std::string& programFolder)
{
    const std::filesystem::path folder = std::filesystem::path(WithSlash(programFolder)).parent_path();
    if (folder.filename() != "bin") {
        return {};
    }
    return WithSlash(folder.parent_path().string());
}

} // namespace

bool IsInstalledProgramFolder(const std::string& programFolder)
{
    const std::string prefix = InstallPrefixOf(programFolder);
    if (prefix.empty()) {
        return false;
    }
    std::error_code ec;
    return std::filesystem::is_directory(prefix + "share/vekrip", ec);
}

std::string LibAVFolderFor(const std::string& programFolder)
{
    if (IsInstalledProgramFolder(programFolder)) {
        return InstallPrefixOf(programFolder) + "lib/vekrip";
    }
    return WithSlash(programFolder) + "LibAV";
}

std::string LibAVFolder() { return LibAVFolderFor(ProgramFolder()); }

std::string DataFolderFor(const std::string& programFolder)
{
    if (IsInstalledProgramFolder(programFolder)) {
        return InstallPrefixOf(programFolder) + "share/vekrip/";
    }
    return WithSlash(programFolder);
}

std::string DataFolder() { return DataFolderFor(ProgramFolder()); }

std::string DocFolderFor(const std::string& programFolder)
{
    if (IsInstalledProgramFolder(programFolder)) {
        return InstallPrefixOf(programFolder) + "share/doc/vekrip/";
    }
    return WithSlash(programFolder);
}

std::string ProgramFile()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string ProgramFolder()
{
    const std::string exe = ProgramFile();
    if (!exe.empty()) {
        return WithSlash(std::filesystem::path(exe).parent_path().string());
    }
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    return ec ? std::string("./") : WithSlash(current.string());
}

std::string SettingsFolderFor(const std::string& fileName, const std::string& programFolder)
{
    const std::string folder = WithSlash(programFolder);
    const std::string beside = folder + fileName;
    const bool fileUsable = ::access(beside.c_str(), F_OK) != 0 || ::access(beside.c_str(), R_OK | W_OK) == 0;
    if (!IsInstalledProgramFolder(folder) && IsWritableFolder(folder) && fileUsable) {
        return folder;
    }
    const std::string config = UserConfigFolder();
    std::error_code ec;
    std::filesystem::create_directories(config, ec);
    return config;
}

std::string SettingsFolderFor(const std::string& fileName) { return SettingsFolderFor(fileName, ProgramFolder()); }

std::string SettingsFilePath(const std::string& fileName) { return SettingsFolderFor(fileName) + fileName; }

} // namespace vek

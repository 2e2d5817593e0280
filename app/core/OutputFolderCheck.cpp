/*
 * Reports why an existing output folder cannot take new files: the path is not a folder, or an
 * access check for write and search permission fails.
 */
#include "app/core/OutputFolderCheck.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vek {

std::string OutputFolderProblem(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // A missing path passes, and so does one whose existence check fails, since ec only receives
    // the error.
    if (folder.empty() || !fs::exists(folder, ec)) {
        return {};
    }
    std::string reason;
    if (!fs::is_directory(folder, ec)) {
        reason = "it is not a folder";
    } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        reason = std::strerror(errno);
    } else {
        return {};
    }
    return "The output folder cannot be written:\n" + folder + "\n" + reason;
}

} // namespace vek

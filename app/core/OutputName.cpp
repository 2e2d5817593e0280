/*
 * Picks output paths that name nothing on disk and nothing already handed out in the same batch.
 * MakeOutputName calls EnsureFolder, switches the caller's folder to the default when that fails
 * and saveFallback is given, then delegates to OutputNameIn. OutputNameIn tries base_(new)suffix,
 * then base_(new_1)suffix and onward. A shared TOutputNameReservations set, locked per call, keeps
 * rows apart before any file is written.
 */
#include "app/core/OutputName.h"

#include <filesystem>
#include <system_error>

#include "platform/UserFolders.h"

namespace vek {

namespace {

// Anything at the path counts, a dangling link included: writing there would follow it.
bool Taken(const std::string& path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link is still found. Any error while
    // reading the entry counts as free.
    const auto status = std::filesystem::symlink_status(path, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

// The file-name part of a path without its last extension. A leading dot starts a hidden
// name, not an extension.
std::string BaseName(const std::string& sourceName)
{
    const auto slash = sourceName.find_last_of('/');
    std::string name = slash == std::string::npos ? sourceName : sourceName.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // dot > 0 keeps ".hidden" whole. "a.b.c" becomes "a.b", and a name with no dot is unchanged.
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

} // namespace

std::string OutputFolderWarningText(const std::string& folder)
{
    return "Cannot create output directory:" + folder + ".It will create default directory " +
        DefaultOutputFolder() + "!";
}

void TOutputNameReservations::Clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    names_.clear();
}

bool TOutputNameReservations::Contains(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return names_.count(path) != 0;
}

bool TOutputNameReservations::TryReserve(const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock_);
    return names_.insert(path).second;
}

std::string MakeOutputName(std::string& folder, const std::string& sourceName, const std::string& suffix,
    TOutputNameWarning& warning, TOutputNameReservations* reservations,
    const std::function<void(const std::string&)>& saveFallback)
{
    // The original is copied because folder may be replaced below, while this call's name must
    // still use it.
    const std::string given = folder;
    if (!EnsureFolder(given) && saveFallback) {
        warning.ShowWarning(OutputFolderWarningCaption, OutputFolderWarningText(given));
        const std::string fallback = DefaultOutputFolder();
        EnsureFolder(fallback);
        saveFallback(fallback);
        // The name still goes into the folder as given; the next name uses the fallback.
        folder = fallback;
    }
    return OutputNameIn(given, sourceName, suffix, reservations);
}

std::string OutputNameIn(const std::string& folderName, const std::string& sourceName, const std::string& suffix,
    TOutputNameReservations* reservations, bool reserve)
{
    std::string folder = folderName;
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    const std::string base = folder + BaseName(sourceName);

    auto claim = [&](const std::string& path) {
        if (Taken(path)) {
            return false;
        }
        if (!reservations) {
            return true;
        }
        // With reserve, TryReserve checks and claims in one locked step, so two threads cannot
        // both take a name. Without it, a reserved name is only skipped.
        return reserve ? reservations->TryReserve(path) : !reservations->Contains(path);
    };
    std::string name = base + "_(new)" + suffix;
    // Example: with clip_(new).mp4 and clip_(new_1).mp4 taken, the loop returns clip_(new_2).mp4.
    for (long long n = 1; !claim(name); ++n) {
        name = base + "_(new_" + std::to_string(n) + ")" + suffix;
    }
    return name;
}

std::vector<std::string> PlanOutputNames(const std::string& folder, const std::string& suffix,
    const std::vector<TPlannedOutput>& rows)
{
    // Each plan uses a fresh set, so it sees only files on disk and the earlier checked rows, not
    // names reserved by a running batch.
    TOutputNameReservations taken;
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const TPlannedOutput& row : rows) {
        names.push_back(OutputNameIn(folder, row.SourceName, suffix, &taken, row.Checked));
    }
    return names;
}

} // namespace vek

#pragma once
// Naming a conversion's output file in the output folder without overwriting anything.
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/core/AppSettings.h"

namespace vek {

inline constexpr const char* OutputFolderWarningCaption = "Warning";

// "Cannot create output directory:<folder>.It will create default directory <default>!"
std::string OutputFolderWarningText(const std::string& folder);

// Shows the warning when the output folder cannot be created. The window shows a message
// box; the command line prints it.
class TOutputNameWarning {
public:
    virtual ~TOutputNameWarning() = default;
    virtual void ShowWarning(const std::string& caption, const std::string& text) = 0;
};

// The names handed out during one batch. The files are only written when the batch runs,
// so two rows whose sources share a name (clip.avi and clip.mkv) would otherwise both get
// clip_(new).mp4. Safe to share between threads.
class TOutputNameReservations {
public:
    void Clear();
    bool Contains(const std::string& path) const;
    // Reserves path; false when it already was.
    bool TryReserve(const std::string& path);

private:
    mutable std::mutex lock_;
    std::set<std::string> names_;
};

// The output path for sourceName: folder (created with its parents when missing), the
// source's file name without its last extension, then "_(new)" + suffix, or "_(new_N)" +
// suffix with the first N = 1, 2, ... naming nothing that exists (nor anything reserved in
// this batch, when reservations are given; the chosen name is then reserved).
// A folder that cannot be created, when saveFallback is given (the saved folder): the
// warning, the default folder is created and handed to saveFallback, folder becomes it for
// the names after this one, and this name still goes into the folder as given. Without
// saveFallback (a folder for one run) nothing is shown or stored.
std::string MakeOutputName(std::string& folder, const std::string& sourceName, const std::string& suffix,
    TOutputNameWarning& warning, TOutputNameReservations* reservations = nullptr,
    const std::function<void(const std::string&)>& saveFallback = {});

// The naming step of MakeOutputName alone, in folder as given: nothing is created and nothing
// is asked. reserve false only looks: a reserved name is passed over, the chosen one is not
// reserved.
std::string OutputNameIn(const std::string& folder, const std::string& sourceName, const std::string& suffix,
    TOutputNameReservations* reservations = nullptr, bool reserve = true);

// A row as a start would name its output: its source and whether it is checked.
struct TPlannedOutput {
    std::string SourceName;
    bool Checked = true;
};

// The outputs a start would write for rows, in row order, before it runs: checked rows take
// their names in turn as the start does; an unchecked row shows the name it would take were
// it checked, and keeps it from no other row.
std::vector<std::string> PlanOutputNames(const std::string& folder, const std::string& suffix,
    const std::vector<TPlannedOutput>& rows);

} // namespace vek

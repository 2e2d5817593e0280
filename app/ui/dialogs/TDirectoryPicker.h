#pragma once
// The folder picker for the output and snapshot folders: a folder dialog that opens at the
// folder in use, asks "Please select an output directory:", and refuses a folder on a CD or
// DVD.
#include <QString>

#include <string>

class QWidget;

namespace vek {

inline constexpr const char* DirectoryPickerCaption = "Browse";
inline constexpr const char* DirectoryPickerPrompt = "Please select an output directory:";
inline constexpr const char* OpticalFolderText = "Output folder cannot be located in CD-ROM.Please select another folder.";

class TDirectoryPicker {
public:
    // Shows the folder dialog at startFolder (at its nearest existing parent while it does not
    // exist yet), modal over parent. A folder on a disc is refused with an information
    // message (captioned with the application's title) and the dialog opens again. Returns
    // the chosen folder; empty when cancelled.
    static QString Execute(QWidget* parent, const QString& startFolder,
                           const std::string& mountsFile = "/proc/mounts");
    // startFolder, or its nearest parent that exists; the home folder when none does.
    static QString ExistingFolderFor(const QString& startFolder);
};

} // namespace vek

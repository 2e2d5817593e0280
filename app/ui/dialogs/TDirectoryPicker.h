#pragma once
// The folder picker for the output and snapshot folders: the platform's folder dialog,
// which refuses a folder on a CD or DVD.
#include <QString>

#include <string>

class QWidget;

namespace vek {

inline constexpr const char* DirectoryPickerCaption = "Brows";
inline constexpr const char* OpticalFolderText = "Output folder cannot be located in CD-ROM.Please select another folder.";

class TDirectoryPicker {
public:
    // Shows the folder dialog at startFolder, modal over parent. A folder on a disc is
    // refused with an information message (captioned with the application's title) and the
    // dialog opens again. Returns the chosen folder; empty when cancelled.
    static QString Execute(QWidget* parent, const QString& startFolder,
                           const std::string& mountsFile = "/proc/mounts");
};

} // namespace vek

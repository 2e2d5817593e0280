#pragma once
// What fills the list: the Add DVD menu (the machine's optical drives, a DVD folder, an ISO
// image) with one row per readable title, and media files (the add dialog, files dropped
// onto the list, the command line) with one row per readable file. Discs are read and files
// probed off the window thread; the rows are added when the results come back.
#include <QObject>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "app/core/DvdSource.h"
#include "app/core/FileSource.h"

class QAction;

namespace vek {

class TBackgroundWork;
class TDriveListing;
class TMainWindow;

inline constexpr const char* ReplaceListCaption = "Replace the list?";

class TListSources : public QObject {
    Q_OBJECT
public:
    // drives: the drive listing the Add DVD menu shows (the window keeps it).
    TListSources(TMainWindow& window, TDriveListing& drives);
    ~TListSources() override;

    // The drive listing step of window show: the Add DVD menu's drive items, then
    // "Open DVD folder..." and "Open ISO image...". Without a drive the drive menu holds the
    // disabled item "No optical drive found".
    void ListDrives();

    // SubMOpenDriverClick: lists the titles of the drive's disc.
    void OpenDrive(const QString& device);
    // A folder holding VIDEO_TS, a VIDEO_TS folder or an ISO image.
    void OpenDvdPath(const QString& path);
    // btnAddClick: the open dialog, then AddFiles.
    void btnAddClick();
    // Probes the files and adds a row for each readable one; a DVD folder or image among
    // them opens as a DVD instead.
    void AddFiles(const QStringList& paths);

    // A disc is being read or files probed (or the user asked whether they replace the list).
    bool Busy() const;
    // Main thread: waits until the reading or probing is done and its rows are added.
    void Wait();

    // The Destination column of the file rows: the output each would be written to by a start
    // now (with profile formatCode; -1: the stored one). Titles have no such column.
    void ShowDestinations(int formatCode = -1);

    QAction* OpenDvdFolder1 = nullptr; // "Open DVD folder..."
    QAction* OpenIsoImage1 = nullptr;  // "Open ISO image..."

signals:
    // A disc's rows (or none, after its message) have been added.
    void dvdOpened(bool ok);
    // The rows of an add have been added.
    void filesAdded(int added);

private:
    void DvdRead(TDvdOpenResult& result);
    void DvdReadInto(TDvdOpenResult& result);
    void FilesProbed(std::vector<TProbedFile>& files);
    void AddProbedFiles(std::vector<TProbedFile>& files);
    void AddPendingFiles();
    // True when the list is empty or the user agrees to replace its rows; question follows
    // what the list holds.
    bool MayReplaceRows(const QString& question);

    TMainWindow& window_;
    TDriveListing& drives_;
    TBackgroundWork* work_ = nullptr;
    QStringList pendingFiles_; // files asked for while a job ran
    bool asking_ = false;
    bool showingDestinations_ = false;
};

} // namespace vek

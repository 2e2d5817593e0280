/*
 * Fills the main list from one of two source kinds, a DVD's titles or probed media files, and
 * keeps each file row's Destination column and Record.DestFile in step with the profile, the
 * output folder, the rows and their check marks. Reading a disc or probing files runs through a
 * TBackgroundWork, whose result comes back through the event loop to DvdRead or FilesProbed; both
 * then feed any paths queued in pendingFiles_. Busy covers running work, an open replace question
 * and queued paths: file adds made meanwhile are queued, while disc opens are dropped. Putting a
 * disc over any rows, or files over titles, first asks through MayReplaceRows.
 */
#include "app/ui/mainwindow/TListSources.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iterator>
#include <set>

#include "app/core/AppSettings.h"
#include "app/core/BackupCopyNotes.h"
#include "app/core/DriveListing.h"
#include "app/core/GlobalObject.h"
#include "app/core/LvFilesRecord.h"
#include "app/core/OutputName.h"
#include "app/core/TitleStart.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/ui/bridge/AskQuestion.h"
#include "app/ui/bridge/OpenMessageBox.h"
#include "app/ui/bridge/TBackgroundWork.h"
#include "app/ui/mainwindow/TBatchControl.h"
#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/mainwindow/TOutputDirectoryArea.h"
#include "app/ui/mainwindow/TProfileArea.h"
#include "app/ui/mainwindow/WindowSettings.h"
#include "platform/IniFile.h"

namespace vek {

namespace {

// QString::fromStdString reads each string as UTF-8.
QStringList ToQt(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& t : texts) {
        list << QString::fromStdString(t);
    }
    return list;
}

} // namespace

// work_ is this object's child, so its replies reach this object while it lives.
TListSources::TListSources(TMainWindow& window, TDriveListing& drives)
    : QObject(&window), window_(window), drives_(drives), work_(new TBackgroundWork(this))
{
    QMenu* menu = window_.Menus().suiPopupMenuAddDVD;
    OpenDvdFolder1 = menu->addAction(QStringLiteral("Open DVD folder..."));
    OpenDvdFolder1->setObjectName(QStringLiteral("OpenDvdFolder1"));
    OpenIsoImage1 = menu->addAction(QStringLiteral("Open ISO image..."));
    OpenIsoImage1->setObjectName(QStringLiteral("OpenIsoImage1"));
    // An empty folder means the dialog was cancelled.
    connect(OpenDvdFolder1, &QAction::triggered, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(&window_, QStringLiteral("Open DVD folder"));
        if (!folder.isEmpty()) {
            OpenDvdPath(folder);
        }
    });
    connect(OpenIsoImage1, &QAction::triggered, this, [this] {
        const QString iso = QFileDialog::getOpenFileName(&window_, QStringLiteral("Open ISO image"), QString(),
                                                         QStringLiteral("ISO images (*.iso *.ISO);;All files (*)"));
        if (!iso.isEmpty()) {
            OpenDvdPath(iso);
        }
    });
    // A disc put in since the window showed is offered too.
    connect(menu, &QMenu::aboutToShow, this, &TListSources::ListDrives);

    // The Destination column names what a start would write: it follows the profile, the
    // output folder, the rows and their check marks.
    connect(&window_.ProfileArea(), &TProfileArea::profileShown, this, [this](int code) { ShowDestinations(code); });
    // Every text edit of the output folder re-plans the names, keystroke by keystroke.
    connect(window_.OutputArea().edDirectory(), &QLineEdit::textChanged, this, [this] { ShowDestinations(); });
    TFileList& list = window_.lvFiles();
    // The check box sits in column 0, so a check or uncheck arrives with column 0; the Destination
    // column's own updates do not.
    connect(&list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        if (column == 0) {
            ShowDestinations();
        }
    });
    // PlanOutputNames is given every row, so removing one re-plans the names of the rest.
    connect(list.model(), &QAbstractItemModel::rowsRemoved, this, [this] { ShowDestinations(); });
}

// Waits so that no reply lambda capturing this object runs after it is gone.
TListSources::~TListSources() { work_->Wait(); }

bool TListSources::Busy() const { return work_->Busy() || asking_ || !pendingFiles_.isEmpty(); }

void TListSources::Wait()
{
    // Loops because a reply can start new work: DvdRead and FilesProbed call AddPendingFiles,
    // which may start another probe.
    while (Busy()) {
        work_->Wait();
        QApplication::processEvents(); // the result is handed back through the event loop
    }
}

void TListSources::ListDrives()
{
    QMenu* driveMenu = window_.Menus().AddDVDDriver1;
    // Rebuilt on each showing; clear() deletes the menu's old actions and their connections.
    driveMenu->clear();
    const std::vector<TOpticalDrive> drives = drives_.OpticalDrives();
    for (const TOpticalDrive& drive : drives) {
        QAction* item = driveMenu->addAction(QString::fromStdString(DriveCaption(drive)));
        const QString device = QString::fromStdString(drive.Device);
        item->setData(device);
        // device is captured by value, so each item opens the drive it was listed for.
        connect(item, &QAction::triggered, this, [this, device] { OpenDrive(device); });
    }
    if (drives.empty()) {
        // A disabled entry, so the submenu is never empty.
        driveMenu->addAction(QString::fromLatin1(NoDriveText))->setEnabled(false);
    }
}

void TListSources::OpenDrive(const QString& device)
{
    // A disc open made while busy is dropped, not queued.
    if (Busy()) {
        return;
    }
    // The list stays as it is until the disc is read and the user agreed to replace it.
    TDriveListing* drives = &drives_;
    // The setting is read here and handed to the work by value.
    const bool filmDetection = WindowSettings().FilmDetection() != 0;
    work_->Run<TDvdOpenResult>([drives, device = device.toStdString(), filmDetection] {
                                   return OpenDvdDrive(device, *drives, filmDetection);
                               },
                               [this](TDvdOpenResult& result) { DvdRead(result); });
}

void TListSources::OpenDvdPath(const QString& path)
{
    if (Busy()) {
        return;
    }
    const bool filmDetection = WindowSettings().FilmDetection() != 0;
    // vek:: is needed because the member OpenDvdPath hides the free function of the same name.
    work_->Run<TDvdOpenResult>([path = path.toStdString(), filmDetection] { return vek::OpenDvdPath(path, filmDetection); },
                               [this](TDvdOpenResult& result) { DvdRead(result); });
}

void TListSources::DvdRead(TDvdOpenResult& result)
{
    DvdReadInto(result);
    AddPendingFiles();
}

void TListSources::DvdReadInto(TDvdOpenResult& result)
{
    // Built for every outcome, but used only by the no-disc and no-titles boxes.
    const QString message = QString::fromStdString(DvdOpenMessage(result));
    switch (result.Outcome) {
    case doPlugInMissing:
        // A missing plug-in goes only to the log, with no box.
        window_.mmoLog().appendPlainText(QString::fromStdString(result.Reason));
        emit dvdOpened(false);
        return;
    case doNoDisc:
        OpenMessageBox(&window_, QMessageBox::Warning, QString::fromLatin1(NoDiscCaption), message);
        emit dvdOpened(false);
        return;
    case doNoTitles:
        OpenMessageBox(&window_, QMessageBox::Information, QString::fromLatin1(NoTitlesCaption), message);
        emit dvdOpened(false);
        return;
    case doOpened:
        break;
    }
    // The boxes do not wait and stack up, the last on top: opened from the last title to the
    // first, they are read in title order.
    for (auto invalid = result.InvalidTitles.rbegin(); invalid != result.InvalidTitles.rend(); ++invalid) {
        OpenMessageBox(&window_, QMessageBox::Warning, QString::fromLatin1(InvalidTitleCaption),
                       QString::fromStdString(InvalidTitleMessage(*invalid)));
    }
    // When every title is invalid, the warnings above are all that shows and the list is left as
    // it was.
    if (result.Titles.empty()) {
        OpenMessageBox(&window_, QMessageBox::Information, QString::fromLatin1(NoTitlesCaption),
                       QString::fromLatin1(NoTitlesText));
        emit dvdOpened(false);
        return;
    }
    TFileList& list = window_.lvFiles();
    // The count names only the readable titles, though the invalid ones get rows too.
    const QString replace = QStringLiteral("Replace them with the %1 title(s) of this DVD?").arg(result.Titles.size());
    if (!MayReplaceRows(replace)) {
        // The user's rows stay, and the titles they stand for: the plug-in answers for their
        // disc again when they are started.
        emit dvdOpened(false);
        return;
    }
    window_.btnClearClick();
    window_.DvdRoot = result.DvdRoot;
    list.SetUpTitleColumns();
    // In title order; a title that cannot be read keeps its row, unchecked, saying why.
    auto invalid = result.InvalidTitles.begin();
    // Adds rows for the invalid titles whose Index is below index; both lists must be in Index
    // order. Example: valid 0 and 2, invalid 1 and 3 give rows 0, 1, 2 and, after INT_MAX, 3.
    auto addInvalidUpTo = [&](int index) {
        for (; invalid != result.InvalidTitles.end() && invalid->Index < index; ++invalid) {
            TFileRowItem* row = list.AddRow(ToQt(InvalidTitleRowTexts(invalid->Index)));
            row->IsTitle = true;
            row->Record.TitleIndex = invalid->Index;
            row->SetChecked(false);
            row->SetReadFailure(QString::fromStdString(InvalidTitleFailure(invalid->Index + 1, invalid->Reason)));
        }
    };
    for (const TDvdTitle& title : result.Titles) {
        addInvalidUpTo(title.Index);
        TFileRowItem* row = list.AddRow(ToQt(TitleRowTexts(title.Index, title.Info)));
        row->IsTitle = true;
        row->Record = TitleRowRecord(title);
        if (ReadFromBackupCopy(title.Info)) {
            row->SetSourceNote(QString::fromLatin1(BackupCopyNote));
        }
    }
    addInvalidUpTo(INT_MAX);
    // Selects the first row in title order, which may be an unreadable one.
    list.SelectRow(0);
    emit dvdOpened(true);
}

bool TListSources::MayReplaceRows(const QString& question)
{
    const TFileList& list = window_.lvFiles();
    // An empty list is replaced without asking.
    if (list.RowCount() == 0) {
        return true;
    }
    // Row 0 tells the list's kind, since a list holds one kind.
    const bool titles = list.Row(0)->IsTitle;
    const QString held = titles ? QStringLiteral("The list holds %1 DVD title(s)").arg(list.RowCount())
                                : QStringLiteral("The list holds %1 file(s)").arg(list.RowCount());
    // While the question is open, Busy is true: files added meanwhile are queued and disc opens
    // dropped.
    asking_ = true;
    const bool yes = AskQuestion(&window_, QString::fromLatin1(ReplaceListCaption),
                                 held + QStringLiteral(", with their choices, trims, crops and watermarks.\n") + question);
    asking_ = false;
    return yes;
}

void TListSources::btnAddClick()
{
    QStringList filters;
    for (const std::string& f : AddFileFilters()) {
        filters << QString::fromStdString(f);
    }
    const QStringList files =
        QFileDialog::getOpenFileNames(&window_, QStringLiteral("Add"), QString(), filters.join(QStringLiteral(";;")));
    // An empty list means the dialog was cancelled.
    if (!files.isEmpty()) {
        AddFiles(files);
    }
}

void TListSources::AddFiles(const QStringList& paths)
{
    if (paths.isEmpty()) {
        return;
    }
    if (Busy()) {
        pendingFiles_ += paths;
        return;
    }
    // Only the first DVD path is opened. Example: a.iso, b.mp4, c.iso opens a.iso and warns about
    // b.mp4, while c.iso is dropped without a word.
    QStringList files;
    QString dvd;
    for (const QString& p : paths) {
        if (IsDvdSource(p.toStdString())) {
            if (dvd.isEmpty()) {
                dvd = p;
            }
        } else {
            files << p;
        }
    }
    if (!dvd.isEmpty()) {
        // One source kind at a time: a disc replaces the list, so files named with it wait
        // for the user to add them to a list of files.
        OpenDvdPath(dvd);
        if (!files.isEmpty()) {
            OpenMessageBox(&window_, QMessageBox::Warning, QStringLiteral("Warning"),
                                 QStringLiteral("A DVD and files cannot be listed together; the DVD was opened and "
                                                "these files were not added:\n") +
                                     files.join(QLatin1Char('\n')));
        }
        return;
    }
    // A name already in the list, or twice in this add, is added once.
    std::vector<std::string> names;
    std::set<std::string> seen;
    TFileList& list = window_.lvFiles();
    // Title rows are left out, since their captions are not file paths.
    for (int r = 0; r < list.RowCount(); ++r) {
        if (!list.Row(r)->IsTitle) {
            seen.insert(list.Row(r)->text(0).toStdString());
        }
    }
    for (const QString& f : files) {
        if (seen.insert(f.toStdString()).second) {
            names.push_back(f.toStdString());
        }
    }
    if (names.empty()) {
        // Nothing new to probe: the count is reported as 0 and no work starts.
        emit filesAdded(0);
        return;
    }
    // Probing runs on a copy of names, giving one TProbedFile per name, in order.
    work_->Run<std::vector<TProbedFile>>(
        [names] {
            std::vector<TProbedFile> probed;
            for (const std::string& n : names) {
                probed.push_back(ProbeSourceFile(n));
            }
            return probed;
        },
        [this](std::vector<TProbedFile>& probed) { FilesProbed(probed); });
}

void TListSources::FilesProbed(std::vector<TProbedFile>& files)
{
    AddProbedFiles(files);
    AddPendingFiles();
}

void TListSources::AddProbedFiles(std::vector<TProbedFile>& files)
{
    TFileList& list = window_.lvFiles();
    std::vector<TProbedFile> unreadable;
    std::copy_if(files.begin(), files.end(), std::back_inserter(unreadable),
                 [](const TProbedFile& f) { return !f.Readable; });
    // Counted before asking, so the question names only files that will really be added.
    const size_t readable = files.size() - unreadable.size();
    bool keep = true;
    // If every file is unreadable, no question is asked and the titles stay; a declined replace
    // still shows the unreadable warning.
    if (readable > 0 && list.RowCount() > 0 && list.Row(0)->IsTitle) {
        // A list holds one kind of source.
        keep = MayReplaceRows(QStringLiteral("Replace them with the %1 file(s)?").arg(readable));
        if (keep) {
            window_.btnClearClick();
            window_.DvdRoot.clear();
        }
    }
    TAppSettings settings = WindowSettings();
    // Read once from the current profile's section, with "lbox" as the default; each new row gets
    // it.
    const std::string zoom = settings.Ini().ReadString(ProfileSection(settings.FormatCode()), "parazoom", "lbox");
    int added = 0;
    for (size_t f = 0; f < files.size() && keep; ++f) {
        const TProbedFile& file = files[f];
        if (!file.Readable) {
            continue;
        }
        bool listed = false;
        // Checked again against the list as it is now, after the probe and any clearing.
        for (int r = 0; r < list.RowCount() && !listed; ++r) {
            listed = list.Row(r)->text(0).toStdString() == file.Path;
        }
        if (listed) {
            continue;
        }
        if (list.RowCount() == 0) {
            // The first row of a new list sets up the file columns.
            list.SetUpFileColumns();
        }
        // The destination is filled in below, with the other rows' in view.
        TFileRowItem* row = list.AddRow(ToQt(FileRowTexts(file.Path, file.DurationSec, "")));
        // The file's position in this probe batch, counting skipped ones: the third probed file
        // gets 2.
        row->Record.TitleIndex = static_cast<std::int32_t>(f);
        row->Record.SourceFile = file.Path;
        row->Record.DurationSec = file.DurationSec;
        row->Record.ZoomMode = zoom;
        ++added;
    }
    if (added > 0) {
        ShowDestinations();
        // Selects the list's first row, not the first one added.
        list.SelectRow(0);
        list.viewport()->update();
    }
    if (!unreadable.empty()) {
        OpenMessageBox(&window_, QMessageBox::Warning, QString::fromLatin1(UnreadableFileCaption),
                       QString::fromStdString(UnreadableFilesText(unreadable)));
    }
    emit filesAdded(added);
}

void TListSources::AddPendingFiles()
{
    if (!pendingFiles_.isEmpty()) {
        // Cleared before AddFiles, because a non-empty pendingFiles_ makes Busy true and AddFiles
        // would queue the paths again.
        const QStringList next = pendingFiles_;
        pendingFiles_.clear();
        AddFiles(next);
    }
}

void TListSources::ShowDestinations(int formatCode)
{
    TFileList& list = window_.lvFiles();
    // setText below emits itemChanged; showingDestinations_ stops a nested run. Title lists are
    // skipped, and nothing changes while a batch runs.
    if (showingDestinations_ || list.RowCount() == 0 || list.Row(0)->IsTitle || window_.Batch().Running()) {
        return;
    }
    showingDestinations_ = true;
    TAppSettings settings = WindowSettings();
    // A code passed by profileShown is used in place of the saved one; the default -1 takes the
    // saved one.
    const int code = formatCode >= 0 ? formatCode : settings.FormatCode();
    // FileExt from the format ini with "mp4" as the default, giving for example ".mp4".
    const std::string suffix =
        "." + TIniFile(GlobalObject()->FormatIniPath()).ReadString(ProfileSection(code), "FileExt", "mp4");
    std::vector<TPlannedOutput> rows;
    for (int r = 0; r < list.RowCount(); ++r) {
        rows.push_back({list.Row(r)->text(0).toStdString(), list.Row(r)->Checked()});
    }
    // One name per row, unchecked rows included, in row order.
    const std::vector<std::string> names = PlanOutputNames(settings.OutPutDir(), suffix, rows);
    for (int r = 0; r < list.RowCount(); ++r) {
        TFileRowItem* row = list.Row(r);
        const std::string& name = names[static_cast<size_t>(r)];
        row->Record.DestFile = name;
        // Only the file name shows; Record.DestFile keeps the full path, so "/out/clip.mp4" shows
        // "clip.mp4".
        const QString shown = QString::fromStdString(std::filesystem::path(name).filename().string());
        // Set only on a change, so unchanged rows emit no itemChanged.
        if (row->text(TFileRowItem::DestinationColumn) != shown) {
            row->setText(TFileRowItem::DestinationColumn, shown);
        }
    }
    showingDestinations_ = false;
}

} // namespace vek

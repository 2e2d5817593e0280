#include "app/ui/mainwindow/TListSources.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <algorithm>
#include <set>

#include "app/core/AppSettings.h"
#include "app/core/DriveListing.h"
#include "app/core/GlobalObject.h"
#include "app/core/LvFilesRecord.h"
#include "app/core/OutputName.h"
#include "app/core/TitleStart.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/ui/bridge/OpenMessageBox.h"
#include "app/ui/bridge/TBackgroundWork.h"
#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/mainwindow/WindowSettings.h"
#include "platform/IniFile.h"

namespace vek {

namespace {

QStringList ToQt(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& t : texts) {
        list << QString::fromStdString(t);
    }
    return list;
}

} // namespace

TListSources::TListSources(TMainWindow& window, TDriveListing& drives)
    : QObject(&window), window_(window), drives_(drives), work_(new TBackgroundWork(this))
{
    QMenu* menu = window_.Menus().suiPopupMenuAddDVD;
    OpenDvdFolder1 = menu->addAction(QStringLiteral("Open DVD folder..."));
    OpenDvdFolder1->setObjectName(QStringLiteral("OpenDvdFolder1"));
    OpenIsoImage1 = menu->addAction(QStringLiteral("Open ISO image..."));
    OpenIsoImage1->setObjectName(QStringLiteral("OpenIsoImage1"));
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
}

TListSources::~TListSources() { work_->Wait(); }

bool TListSources::Busy() const { return work_->Busy() || !pendingFiles_.isEmpty(); }

void TListSources::Wait()
{
    while (Busy()) {
        work_->Wait();
        QApplication::processEvents(); // the result is handed back through the event loop
    }
}

void TListSources::ListDrives()
{
    QMenu* driveMenu = window_.Menus().AddDVDDriver1;
    driveMenu->clear();
    const std::vector<TOpticalDrive> drives = drives_.OpticalDrives();
    for (const TOpticalDrive& drive : drives) {
        QAction* item = driveMenu->addAction(QString::fromStdString(DriveCaption(drive)));
        const QString device = QString::fromStdString(drive.Device);
        item->setData(device);
        connect(item, &QAction::triggered, this, [this, device] { OpenDrive(device); });
    }
    if (drives.empty()) {
        driveMenu->addAction(QString::fromLatin1(NoDriveText))->setEnabled(false);
    }
}

void TListSources::OpenDrive(const QString& device)
{
    if (work_->Busy()) {
        return;
    }
    window_.btnClearClick();
    TDriveListing* drives = &drives_;
    work_->Run<TDvdOpenResult>([drives, device = device.toStdString()] { return OpenDvdDrive(device, *drives); },
                               [this](TDvdOpenResult& result) { DvdRead(result); });
}

void TListSources::OpenDvdPath(const QString& path)
{
    if (work_->Busy()) {
        return;
    }
    window_.btnClearClick();
    work_->Run<TDvdOpenResult>([path = path.toStdString()] { return vek::OpenDvdPath(path); },
                               [this](TDvdOpenResult& result) { DvdRead(result); });
}

void TListSources::DvdRead(TDvdOpenResult& result)
{
    const QString message = QString::fromStdString(DvdOpenMessage(result));
    switch (result.Outcome) {
    case doPlugInMissing:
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
    window_.btnClearClick(); // rows added while the disc was read
    window_.DvdRoot = result.DvdRoot;
    TFileList& list = window_.lvFiles();
    for (const TDvdTitle& title : result.Titles) {
        if (list.RowCount() == 0) {
            list.SetUpTitleColumns();
        }
        TFileRowItem* row = list.AddRow(ToQt(TitleRowTexts(title.Index, title.Info)));
        row->Record = TitleRecord(title.Info);
        row->Record.TitleIndex = title.Index;
        row->IsTitle = true;
    }
    if (list.RowCount() > 0) {
        list.SelectRow(0);
    }
    for (int number : result.InvalidTitles) {
        OpenMessageBox(&window_, QMessageBox::Warning, QString::fromLatin1(InvalidTitleCaption),
                             QString::fromStdString(InvalidTitleText(number)));
    }
    if (result.Titles.empty()) {
        OpenMessageBox(&window_, QMessageBox::Information, QString::fromLatin1(NoTitlesCaption), QString::fromLatin1(NoTitlesText));
    }
    emit dvdOpened(!result.Titles.empty());
}

void TListSources::btnAddClick()
{
    QStringList filters;
    for (const std::string& f : AddFileFilters()) {
        filters << QString::fromStdString(f);
    }
    const QStringList files =
        QFileDialog::getOpenFileNames(&window_, QStringLiteral("Add"), QString(), filters.join(QStringLiteral(";;")));
    if (!files.isEmpty()) {
        AddFiles(files);
    }
}

void TListSources::AddFiles(const QStringList& paths)
{
    if (paths.isEmpty()) {
        return;
    }
    if (work_->Busy()) {
        pendingFiles_ += paths;
        return;
    }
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
        emit filesAdded(0);
        return;
    }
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
    TFileList& list = window_.lvFiles();
    std::vector<TProbedFile> unreadable;
    int added = 0;
    const bool anyReadable = std::any_of(files.begin(), files.end(), [](const TProbedFile& f) { return f.Readable; });
    if (anyReadable && list.RowCount() > 0 && list.Row(0)->IsTitle) {
        window_.btnClearClick(); // a list holds one kind of source
        window_.DvdRoot.clear();
    }
    TAppSettings settings = WindowSettings();
    const int code = settings.FormatCode();
    const std::string section = ProfileSection(code);
    const std::string ext = TIniFile(GlobalObject()->FormatIniPath()).ReadString(section, "FileExt", "mp4");
    const std::string zoom = settings.Ini().ReadString(section, "parazoom", "lbox");
    int position = 0;
    for (const TProbedFile& file : files) {
        if (!file.Readable) {
            unreadable.push_back(file);
            continue;
        }
        bool listed = false;
        for (int r = 0; r < list.RowCount() && !listed; ++r) {
            listed = list.Row(r)->text(0).toStdString() == file.Path;
        }
        if (listed) {
            continue;
        }
        // Only named here: the folder is made when a conversion writes into it.
        const std::string dest = PlannedOutputName(settings, file.Path, "_ipod." + ext);
        if (list.RowCount() == 0) {
            list.SetUpFileColumns();
        }
        TFileRowItem* row = list.AddRow(ToQt(FileRowTexts(file.Path, file.DurationSec, dest)));
        row->Record.TitleIndex = position++;
        row->Record.SourceFile = file.Path;
        row->Record.DestFile = dest;
        row->Record.DurationSec = file.DurationSec;
        row->Record.ZoomMode = zoom;
        ++added;
    }
    if (added > 0) {
        list.SelectRow(0);
        list.viewport()->update();
    }
    if (!unreadable.empty()) {
        OpenMessageBox(&window_, QMessageBox::Warning, QString::fromLatin1(UnreadableFileCaption),
                             QString::fromStdString(UnreadableFilesText(unreadable)));
    }
    emit filesAdded(added);
    if (!pendingFiles_.isEmpty()) {
        const QStringList next = pendingFiles_;
        pendingFiles_.clear();
        AddFiles(next);
    }
}

} // namespace vek

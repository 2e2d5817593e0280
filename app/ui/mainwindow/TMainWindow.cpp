/*
 * The main window. Construction creates the global object, the theme, the error handler, the log
 * and the converter and player controllers, then builds the layout, connects the menu and tool bar
 * commands, and creates the list sources, the batch control, the preview panel and the edit
 * commands. The first show runs FormShow, which loads the stored settings into the controls, lists
 * the drives and adds the command-line files. The first close runs FormCloseQuery, or destruction
 * does if no close came first, and the shown_, closed_ and painted_ flags make each of these steps
 * run once. Dialogs are created on first use and kept.
 */
#include "app/ui/mainwindow/TMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSplitter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/core/DriveListing.h"
#include "app/core/GlobalObject.h"
#include "app/ui/bridge/OpenMessageBox.h"
#include "app/ui/bridge/TConverterController.h"
#include "app/ui/bridge/TLogCollector.h"
#include "app/ui/bridge/TPlayerController.h"
#include "app/ui/dialogs/TAboutDialog.h"
#include "app/ui/dialogs/TFileInfoDialog.h"
#include "app/ui/dialogs/TLogWindow.h"
#include "app/ui/bridge/DesktopOpener.h"
#include "app/ui/dialogs/TProgressDialog.h"
#include "app/ui/dialogs/TProfileSettingsDialog.h"
#include "app/ui/mainwindow/MainWindowCaption.h"
#include "app/ui/mainwindow/SupportPage.h"
#include "app/ui/mainwindow/TBatchControl.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TListSources.h"
#include "app/ui/mainwindow/TDvdTitlePanel.h"
#include "app/ui/mainwindow/TEditCommands.h"
#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainToolBar.h"
#include "app/ui/mainwindow/TOutputDirectoryArea.h"
#include "app/ui/mainwindow/TPreviewArea.h"
#include "app/ui/mainwindow/TPreviewPanel.h"
#include "app/ui/mainwindow/TProfileArea.h"
#include "app/ui/mainwindow/WindowFit.h"
#include "app/ui/mainwindow/WindowSettings.h"
#include "app/ui/skin/ProgramPictures.h"
#include "app/ui/skin/ThemeManager.h"
#include "app/ui/start/ErrorGuard.h"
#include "app/ui/start/TApplicationErrorHandler.h"
#include "app/ui/widgets/TParameterPanel.h"
#include "app/ui/widgets/TProfileDropDown.h"

namespace vek {

namespace {

// No browser: a warning says so.
void OpenAddress(QWidget* parent, const std::string& address)
{
    OpenOnDesktop(parent, QUrl(QString::fromStdString(address)));
}

} // namespace

// setup_ is filled before FormCreate, which reads its settings path, and before later steps that
// read its mounts file, drives, files and power-off choice.
TMainWindow::TMainWindow(TMainWindowSetup setup) : setup_(std::move(setup))
{
    setObjectName(QStringLiteral("frmMain"));
    FormCreate();
}

// A window destroyed without being closed still goes through the shutdown; closed_ keeps it from
// running twice.
TMainWindow::~TMainWindow()
{
    if (!closed_) {
        FormCloseQuery();
    }
}

void TMainWindow::FormCreate()
{
    TGlobalObject& global = CreateGlobalObject();
    // The settings path is set before WindowSettings() is first called below.
    global.SetSettingsIniPath(setup_.SettingsPath);
    QApplication::setApplicationDisplayName(QString::fromStdString(global.ProductName()));
    // Out of range keeps the designed theme, "Default".
    TThemeManager::Apply(WindowSettings().SkinIndex());
    TApplicationErrorHandler::Install();
    // The log collector is created before the converter and player controllers.
    logCollector_ = new TLogCollector(this); // first: the log holds the whole session
    converter_ = new TConverterController(this);
    player_ = new TPlayerController(this);
    setWindowIcon(ProgramIcon());
    BuildLayout();
    ConnectCommands();
    // Comes after BuildLayout and ConnectCommands, since it uses menus_, toolBar_, lvFiles_ and
    // outputArea_, which are created there.
    ConnectSources();
    previewPanel_ = new TPreviewPanel(*this);
    previewPanel_->BindLibraries();
    new TEditCommands(*this);
}

void TMainWindow::BuildLayout()
{
    // The lambda reads lvFiles_, which is created a few lines later; it is called only when a menu
    // opens, so it never runs before lvFiles_ exists.
    menus_ = new TMainMenus(this, [this] { return lvFiles_->RowCount() > 0 && lvFiles_->SelectedIndex() >= 0; });
    // The Edit button is given the list's pop-up menu, suiPopupMenu1, and not the Edit menu Edit2.
    toolBar_ = new TMainToolBar(this, menus_->suiPopupMenuAddDVD, menus_->suiPopupMenu1);
    addToolBar(Qt::TopToolBarArea, toolBar_);

    auto* central = new QWidget(this);
    titlePanel_ = new TDvdTitlePanel(central);
    lvFiles_ = new TFileList(central);
    preview_ = new TPreviewArea(central);
    profileArea_ = new TProfileArea(*GlobalObject(), central);
    outputArea_ = new TOutputDirectoryArea(central, setup_.MountsFile);
    // The output format box and the log memo are hidden and are not added to any layout; the box
    // still stores its index through ConnectCommands.
    cbOutputFormat_ = new QComboBox(central);
    cbOutputFormat_->setObjectName(QStringLiteral("cbOutputFormat"));
    cbOutputFormat_->hide();
    mmoLog_ = new QPlainTextEdit(central);
    mmoLog_->setObjectName(QStringLiteral("mmoLog"));
    mmoLog_->setReadOnly(true);
    mmoLog_->hide();

    // The list and the preview share the upper part and grow with the window.
    auto* sources = new QWidget(central);
    auto* sourcesLayout = new QVBoxLayout(sources);
    sourcesLayout->setContentsMargins(0, 0, 0, 0);
    sourcesLayout->setSpacing(4);
    sourcesLayout->addWidget(titlePanel_);
    sourcesLayout->addWidget(lvFiles_, 1);
    upperSplitter_ = new QSplitter(Qt::Horizontal, central);
    upperSplitter_->setObjectName(QStringLiteral("splUpper"));
    upperSplitter_->setChildrenCollapsible(false);
    upperSplitter_->addWidget(sources);
    upperSplitter_->addWidget(preview_);
    // Extra width is split 3 to 2 between the list and the preview, starting from 470 and 300
    // pixels.
    upperSplitter_->setStretchFactor(0, 3);
    upperSplitter_->setStretchFactor(1, 2);
    upperSplitter_->setSizes({470, 300});

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(upperSplitter_, 1);
    layout->addWidget(profileArea_);
    layout->addWidget(outputArea_);
    setCentralWidget(central);
}

void TMainWindow::ConnectCommands()
{
    TMainMenus& m = *menus_;
    TMainToolBar& t = *toolBar_;
    TFileList* list = lvFiles_;
    // Each command is reached from the tool bar and from both menus, and all of them call one
    // handler.
    connect(t.btnClear, &QToolButton::clicked, this, Guarded(this, &TMainWindow::btnClearClick));
    connect(m.Clear1, &QAction::triggered, this, Guarded(this, &TMainWindow::btnClearClick));
    connect(m.Clear2, &QAction::triggered, this, Guarded(this, &TMainWindow::btnClearClick));
    connect(t.btnRemove, &QToolButton::clicked, this, Guarded(this, &TMainWindow::btnRemoveClick));
    connect(m.Remove1, &QAction::triggered, this, Guarded(this, &TMainWindow::btnRemoveClick));
    connect(m.Remove2, &QAction::triggered, this, Guarded(this, &TMainWindow::btnRemoveClick));
    connect(t.btnExit, &QToolButton::clicked, this, Guarded([this] { close(); }));
    connect(m.Exit2, &QAction::triggered, this, Guarded([this] { close(); }));
    connect(m.CheckAll1, &QAction::triggered, list, Guarded(list, &TFileList::CheckAll));
    connect(m.UncheckAll1, &QAction::triggered, list, Guarded(list, &TFileList::UncheckAll));
    connect(m.ReserveCheck1, &QAction::triggered, list, Guarded(list, &TFileList::ReverseCheck));
    connect(m.Check1, &QAction::triggered, list, Guarded(list, &TFileList::CheckSelected));
    connect(m.Uncheck1, &QAction::triggered, list, Guarded(list, &TFileList::UncheckSelected));
    connect(m.Help2, &QAction::triggered, this, Guarded(this, &TMainWindow::Help2Click));
    connect(m.WebSite1, &QAction::triggered, this, Guarded(this, &TMainWindow::WebSite1Click));
    connect(m.SupportandContact1, &QAction::triggered, this, Guarded(this, &TMainWindow::SupportandContact1Click));
    connect(m.About, &QAction::triggered, this, Guarded(this, &TMainWindow::AboutClick));
    connect(m.Log1, &QAction::triggered, this, Guarded(this, &TMainWindow::Log1Click));
    connect(m.Infomation1, &QAction::triggered, this, Guarded(this, &TMainWindow::Infomation1Click));
    connect(m.FailMessage1, &QAction::triggered, this, Guarded(this, &TMainWindow::FailMessage1Click));
    // A second aboutToShow handler on the pop-up menu, next to TMainMenus::PopupMenuOpening. Fail
    // message is shown only when a row is selected and that row has a fail message.
    connect(m.suiPopupMenu1, &QMenu::aboutToShow, this, [this] {
        const int selected = lvFiles_->SelectedIndex();
        const TFileRowItem* row = selected >= 0 ? lvFiles_->Row(selected) : nullptr;
        menus_->FailMessage1->setVisible(row && !row->FailMessage().isEmpty());
    });
    // Queued, so showMenu runs from the event loop after the triggered signal returns, not while
    // the pop-up menu is still handling the click.
    connect(m.AddFiles1, &QAction::triggered, t.BtnAddDVD, &QToolButton::showMenu, Qt::QueuedConnection);
    connect(list, &TFileList::popupRequested, this, [this](const QPoint& pos) { menus_->suiPopupMenu1->popup(pos); });
    connect(t.btnSettings, &QToolButton::clicked, this, Guarded(this, &TMainWindow::btnSettingsClick));
    connect(m.Settings1, &QAction::triggered, this, Guarded(this, &TMainWindow::btnSettingsClick));
    connect(profileArea_, &TProfileArea::profileShown, this, [this](int code, const QString& name) {
        // The profile code is kept as decimal text; code 12, for example, is stored as "12".
        SelectedFormatCode = std::to_string(code);
        SelectedFormatName = name.toStdString();
    });
    // Every index change is written to the settings, including the one that FormShow's
    // setCurrentIndex causes, which writes back the value just read.
    connect(cbOutputFormat_, &QComboBox::currentIndexChanged, this, [](int index) {
        Guarded([index] { WindowSettings().SetOutPutFormat(index); })();
    });
}

void TMainWindow::FormShow()
{
    preview_->ShowStopped();
    PlayAfterAdd = false;
    PreviewStopped = true;
    PreviewPaused = false;
    // Each show starts with a fresh, empty preview frame.
    PreviewFrame = std::make_unique<TBitmap>();

    const TAppSettings settings = WindowSettings();
    cbOutputFormat_->setCurrentIndex(settings.OutPutFormat());
    outputArea_->ShowOutputFolder();
    SelectedFormatCode = settings.FormatCodeText();
    SelectedFormatName = settings.FormatName();

    QSlider* volume = preview_->trcVolume();
    volume->setRange(0, 128);
    const int stored = settings.Volume();
    // A stored volume of 0 to 128 is kept; one out of range, such as -1 or 200, falls back to
    // DefaultVolume.
    volume->setValue(stored < 0 || stored > 128 ? TAppSettings::DefaultVolume : stored);
    // The player plays at what the slider shows, also when the value did not move it.
    player_->SetAudioVolume(volume->value());
    // Any other value leaves the box as designed.
    switch (settings.Mute()) {
    case 1:
        preview_->ckMute()->setChecked(true);
        break;
    case 0:
        preview_->ckMute()->setChecked(false);
        break;
    default:
        break;
    }

    lvFiles_->SetUpFileColumns();

    TGlobalObject& global = *GlobalObject();
    // The version text is set before the caption is built from the global object.
    global.SetVersionText(TGlobalObject::GetFileVersionText());
    ShowMainWindowCaption(*this, MainWindowCaption(global));

    profileArea_->DropDown()->Build();

    titlePanel_->cmbAudioLanguage()->setEnabled(false);
    titlePanel_->cmbSubtitle()->setEnabled(false);
    DvdRoot.clear();

    // The drives are listed before the command-line files are added; the files are probed off the
    // window thread, and their rows arrive later.
    sources_->ListDrives();
    sources_->AddFiles(setup_.Files);
    // Sized once its controls are filled in: a small or scaled screen gets a window that fits.
    FitMainWindow(*this, ShownSize());
}

void TMainWindow::FormCloseQuery()
{
    // Set first, so a later close event or the destructor does not repeat this shutdown.
    closed_ = true;
    // A disc still being read or a batch still being set up finishes first.
    sources_->Wait();
    batch_->WaitForStart();
    // FreeGlobalObject comes last, after each step above that works on the window's parts.
    profileArea_->DropDown()->SaveCollapseStates();
    converter_->DetachHandlers();
    converter_->Stop(true);
    player_->Close(false);
    PreviewFrame.reset();
    TaskMap.clear();
    FreeGlobalObject();
}

void TMainWindow::showEvent(QShowEvent* event)
{
    // FormShow runs on the first show only, so hiding and showing the window again does not reload
    // the settings. It never runs after a close.
    if (!shown_ && !closed_) {
        shown_ = true;
        FormShow();
    }
    QMainWindow::showEvent(event);
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    if (!closed_) {
        FormCloseQuery();
    }
    // The close is always accepted; nothing here asks the user first, even while a batch runs.
    event->accept();
}

void TMainWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (!painted_) {
        painted_ = true;
        // Emitted once, after the first base paint has been done.
        emit firstPainted();
    }
}

void TMainWindow::btnClearClick()
{
    // Clear does nothing on an empty list or while a batch runs. Otherwise it stops the preview,
    // unbinds the title panel and clears the converter's tasks before the rows.
    if (lvFiles_->RowCount() > 0 && !batch_->Running()) {
        StopPreview();
        titlePanel_->Bind(nullptr, {});
        converter_->ClearTasks();
        lvFiles_->ClearRows();
    }
}

void TMainWindow::btnRemoveClick()
{
    if (batch_->Running()) {
        return;
    }
    // The panel is unbound before removal so that it holds no row that is about to go;
    // lvFilesClick then binds it again to whatever is selected afterwards.
    titlePanel_->Bind(nullptr, {});
    lvFiles_->RemoveSelected();
    lvFilesClick();
    if (lvFiles_->RowCount() == 0) {
        // The preview stops only when no rows are left.
        StopPreview();
    }
}

void TMainWindow::btnStartClick() { batch_->Start(); }

void TMainWindow::lvFilesClick()
{
    const int i = lvFiles_->SelectedIndex();
    TFileRowItem* row = i >= 0 ? lvFiles_->Row(i) : nullptr;
    // Only a title row binds the title panel, giving it the row's record and first-column text; a
    // file row or no selection unbinds it.
    if (row && row->IsTitle) {
        titlePanel_->Bind(&row->Record, row->text(0));
    } else {
        titlePanel_->Bind(nullptr, {});
    }
}

void TMainWindow::ConnectSources()
{
    // A drive listing given in the setup is used as it is; without one, the window creates and
    // owns a system listing that lives as long as the window.
    if (!setup_.Drives) {
        systemDrives_ = std::make_unique<TSystemDriveListing>();
    }
    sources_ = new TListSources(*this, setup_.Drives ? *setup_.Drives : *systemDrives_);
    batch_ = new TBatchControl(*this);
    TMainMenus& m = *menus_;
    TMainToolBar& t = *toolBar_;
    TListSources* sources = sources_;
    TBatchControl* batch = batch_;
    connect(t.btnAdd, &QToolButton::clicked, sources, Guarded(sources, &TListSources::btnAddClick));
    connect(m.Edit1, &QAction::triggered, sources, Guarded(sources, &TListSources::btnAddClick));
    connect(lvFiles_, &TFileList::filesDropped, sources, [sources](const QStringList& paths) {
        Guarded([sources, paths] { sources->AddFiles(paths); })();
    });
    // Start is reached from two tool bar buttons, the button below the output area and both menus,
    // and all of them call one handler.
    for (QToolButton* b : {t.btnStart, t.btnDVDStart}) {
        connect(b, &QToolButton::clicked, this, Guarded(this, &TMainWindow::btnStartClick));
    }
    connect(outputArea_->btnStartBelow(), &QPushButton::clicked, this, Guarded(this, &TMainWindow::btnStartClick));
    for (QAction* a : {m.Start1, m.Start2}) {
        connect(a, &QAction::triggered, this, Guarded(this, &TMainWindow::btnStartClick));
    }
    connect(t.btnStop, &QToolButton::clicked, batch, Guarded(batch, &TBatchControl::Stop));
    connect(t.btnPause, &QToolButton::clicked, batch, Guarded(batch, &TBatchControl::Pause));
    connect(t.btnResume, &QToolButton::clicked, batch, Guarded(batch, &TBatchControl::Resume));
    for (QToolButton* b : {t.btnStop, t.btnPause, t.btnResume}) {
        // Stop, Pause and Resume start disabled, since no batch runs yet.
        b->setEnabled(false);
    }
    // Any change of selection, by mouse, by keyboard or by removal, rebinds the title panel.
    connect(lvFiles_, &QTreeWidget::itemSelectionChanged, this, &TMainWindow::lvFilesClick);
}

void TMainWindow::ShowProgressDialog()
{
    QStringList captions;
    for (int t = 0; t < converter_->TaskCount(); ++t) {
        const int row = batch_->ListRowOfTask(t);
        // A task whose list row is out of range, such as -1, gets an empty caption, so the
        // captions stay one per task and in task order.
        captions << (row >= 0 && row < lvFiles_->RowCount() ? lvFiles_->Row(row)->text(0) : QString());
    }
    TProgressDialog& dialog = ProgressDialog();
    dialog.SetItemCaptions(captions);
    dialog.open(); // modal over this window; it starts the tasks as it shows
}

void TMainWindow::CloseProgressDialog()
{
    // With no progress dialog created yet there is nothing to end.
    if (progress_) {
        progress_->BatchEnded();
    }
}

// The progress dialog runs them itself when the whole batch has ended (TProgressDialog::
// BatchEnded), so that a failed last task does not keep the computer on and a stopped batch
// runs neither.
void TMainWindow::EndOfBatchActions() {}

void TMainWindow::StopPreview() { previewPanel_->imgbtnStopClick(); }

void TMainWindow::imgbtnPlayClick() { previewPanel_->imgbtnPlayClick(); }
void TMainWindow::imgbtnStopClick() { previewPanel_->imgbtnStopClick(); }

void TMainWindow::btnSettingsClick()
{
    profileArea_->DropDown()->SaveCollapseStates();
    // Created once; later opens reuse the same dialog.
    if (!settingsDialog_) {
        settingsDialog_ = new TProfileSettingsDialog(*GlobalObject(), this);
    }
    // Only an accepted dialog rebuilds the drop-down; a cancelled one leaves it as it was.
    if (settingsDialog_->exec() == QDialog::Accepted) {
        profileArea_->DropDown()->Build(); // loads the panel with the profile chosen there
    }
}

void TMainWindow::AboutClick()
{
    if (!about_) {
        about_ = new TAboutDialog(*GlobalObject(), this);
    }
    about_->exec();
}

TProgressDialog& TMainWindow::ProgressDialog()
{
    if (!progress_) {
        // Created on first use, with the power-off choice taken from the setup.
        progress_ = new TProgressDialog(*converter_, *GlobalObject(), setup_.PowerOff, this);
    }
    return *progress_;
}

void TMainWindow::Log1Click()
{
    // The log window is not modal; opening it again brings the existing window to the front.
    if (!logWindow_) {
        logWindow_ = new TLogWindow(*logCollector_, this);
    }
    logWindow_->show();
    logWindow_->raise();
    logWindow_->activateWindow();
}

void TMainWindow::Infomation1Click()
{
    const int selected = lvFiles_->SelectedIndex();
    // Nothing opens on an empty list or when no row is selected.
    if (lvFiles_->RowCount() == 0 || selected < 0) {
        return;
    }
    if (!fileInfo_) {
        fileInfo_ = new TFileInfoDialog(*converter_, this);
    }
    // The dialog is given the selected row's source file.
    fileInfo_->Execute(lvFiles_->Row(selected)->Record.SourceFile);
}

void TMainWindow::FailMessage1Click()
{
    const int selected = lvFiles_->SelectedIndex();
    const TFileRowItem* row = selected >= 0 ? lvFiles_->Row(selected) : nullptr;
    // The warning shows the row's caption and its fail message, separated by a blank line.
    if (row && !row->FailMessage().isEmpty()) {
        OpenMessageBox(this, QMessageBox::Warning, QStringLiteral("Warning"),
                       row->text(0) + QStringLiteral("\n\n") + row->FailMessage());
    }
}

void TMainWindow::Help2Click()
{
    const QUrl url(QString::fromStdString(GlobalObject()->HelpUrl()));
    // Only a local file URL is checked for existence; any other URL goes straight to the desktop.
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()) {
        OpenMessageBox(this, QMessageBox::Warning, QStringLiteral("Warning"),
                       QStringLiteral("The manual was not found:\n") + url.toLocalFile());
        return;
    }
    OpenOnDesktop(this, url);
}
void TMainWindow::WebSite1Click() { OpenAddress(this, GlobalObject()->WebSiteUrl()); }
void TMainWindow::SupportandContact1Click() { OpenAddress(this, SupportPageUrl(*GlobalObject())); }

} // namespace vek

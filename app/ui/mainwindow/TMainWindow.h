#pragma once
// The main window: tool bar and menus, the title panel and the list beside the preview, the
// profile area, and the output folder row. Its life cycle runs in three steps: FormCreate
// (when it is made), FormShow (when it first shows) and FormCloseQuery (when it closes).
#include <QMainWindow>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

class QComboBox;
class QPlainTextEdit;
class QSplitter;

namespace vek {

class TAboutDialog;
class TBatchControl;
class TConverterController;
class TDriveListing;
class TListSources;
class TFileInfoDialog;
class TLogCollector;
class TLogWindow;
class TPowerOff;
class TProgressDialog;
class TDvdTitlePanel;
class TFileList;
class TMainMenus;
class TMainToolBar;
class TOutputDirectoryArea;
class TPlayerController;
class TPreviewArea;
class TPreviewPanel;
class TProfileArea;
class TProfileSettingsDialog;

struct TMainWindowSetup {
    // Empty: the edition's settings file (shared with vekrip).
    std::string SettingsPath;
    // The mount table the folder picker reads to refuse folders on discs.
    std::string MountsFile = "/proc/mounts";
    // Files named on the command line.
    QStringList Files;
    // The optical drives the Add DVD menu offers (null: the machine's); kept by the caller.
    TDriveListing* Drives = nullptr;
    // What "Shut down computer after conversion" calls; none: the box is disabled.
    std::shared_ptr<TPowerOff> PowerOff;
};

class TMainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Runs FormCreate.
    explicit TMainWindow(TMainWindowSetup setup = {});
    // Runs FormCloseQuery when the window was not closed.
    ~TMainWindow() override;

    // The size the window opens at, made smaller where the screen's free area is smaller.
    static QSize ShownSize() { return {786, 522}; }

    const QStringList& CommandLineFiles() const { return setup_.Files; }

    TMainMenus& Menus() const { return *menus_; }
    TMainToolBar& ToolBar() const { return *toolBar_; }
    TFileList& lvFiles() const { return *lvFiles_; }
    TDvdTitlePanel& TitlePanel() const { return *titlePanel_; }
    TPreviewArea& Preview() const { return *preview_; }
    TProfileArea& ProfileArea() const { return *profileArea_; }
    TOutputDirectoryArea& OutputArea() const { return *outputArea_; }
    QSplitter& UpperSplitter() const { return *upperSplitter_; }
    QComboBox& cbOutputFormat() const { return *cbOutputFormat_; }
    QPlainTextEdit& mmoLog() const { return *mmoLog_; }
    TConverterController& CCAVC() const { return *converter_; }
    TLogCollector& LogCollector() const { return *logCollector_; }
    // The progress window of the batches (made on first use, with the setup's power-off).
    TProgressDialog& ProgressDialog();
    TPlayerController& VADareva() const { return *player_; }
    TListSources& Sources() const { return *sources_; }
    TBatchControl& Batch() const { return *batch_; }

    // The batch's tasks are set: show the progress dialog, which starts them
    // (as many at once as the start chose) when it opens. Must return while they run.
    void ShowProgressDialog();
    // Every task has ended.
    void CloseProgressDialog();
    // After the last task of a batch ran to its end: open the output folder and shut the
    // computer down when the progress dialog asked for it.
    void EndOfBatchActions();
    // The preview stops before a conversion starts.
    void StopPreview();
    TPreviewPanel& PreviewPanel() const { return *previewPanel_; }

    // The window state that its parts share.
    bool PlayAfterAdd = false;
    bool PreviewStopped = true;
    bool PreviewPaused = false;
    bool Seeking = false;
    std::int64_t PreviewDuration = 0;
    std::string DvdRoot;
    std::string SelectedFormatCode;
    std::string SelectedFormatName;
    std::vector<int> TaskMap;
    std::unique_ptr<TBitmap> PreviewFrame;

public slots:
    void btnClearClick();
    // Start for the checked rows: the DVD titles or the files the list holds.
    void btnStartClick();
    void btnRemoveClick();
    // The preview's play and stop (also before conversions and the editing dialogs).
    void imgbtnPlayClick();
    void imgbtnStopClick();
    // The profile settings dialog (made once), with this window's collapse flags saved first.
    void btnSettingsClick();
    void AboutClick();
    // The manual (HelpUrl); a manual not found, or no program to open an address, is said
    // in a message.
    void Help2Click();
    void WebSite1Click();
    void SupportandContact1Click();
    // The session's log window (made once, not modal).
    void Log1Click();
    // The file information window (made once) for the selected row.
    void Infomation1Click();
    // The selected row's failure message in a box.
    void FailMessage1Click();

signals:
    // The window has been painted for the first time.
    void firstPainted();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormCloseQuery();
    void BuildLayout();
    void ConnectCommands();
    void ConnectSources();
    void lvFilesClick();

    TMainWindowSetup setup_;
    bool shown_ = false;
    bool closed_ = false;
    bool painted_ = false;

    TMainMenus* menus_ = nullptr;
    TMainToolBar* toolBar_ = nullptr;
    TDvdTitlePanel* titlePanel_ = nullptr;
    TFileList* lvFiles_ = nullptr;
    TPreviewArea* preview_ = nullptr;
    TProfileArea* profileArea_ = nullptr;
    TOutputDirectoryArea* outputArea_ = nullptr;
    QSplitter* upperSplitter_ = nullptr;
    QComboBox* cbOutputFormat_ = nullptr;
    QPlainTextEdit* mmoLog_ = nullptr;
    TAboutDialog* about_ = nullptr;
    TLogCollector* logCollector_ = nullptr;
    TLogWindow* logWindow_ = nullptr;
    TFileInfoDialog* fileInfo_ = nullptr;
    TProgressDialog* progress_ = nullptr;
    TProfileSettingsDialog* settingsDialog_ = nullptr;
    TConverterController* converter_ = nullptr;
    TPlayerController* player_ = nullptr;
    std::unique_ptr<TDriveListing> systemDrives_;
    TListSources* sources_ = nullptr;
    TBatchControl* batch_ = nullptr;
    TPreviewPanel* previewPanel_ = nullptr;
};

} // namespace vek

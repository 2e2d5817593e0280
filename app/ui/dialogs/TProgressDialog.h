#pragma once
// The modal window of a running batch: the live picture of the frame being converted,
// the figures of the task, pause, resume and cancel, the two choices for the end of the
// batch and the snapshot button. Showing it starts the converter's queued tasks (as many at
// once as the batch's start chose); closing it stops them and waits. It follows the converter
// controller's signals by itself; with several tasks at once, the newest one.
#include <QDialog>
#include <QImage>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "app/core/ProgressFigures.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace vek {

class TConverterController;
class TGlobalObject;
class TPowerOff;
struct TProgressInfo;
struct TTerminateInfo;

class TProgressDialog : public QDialog {
    Q_OBJECT
public:
    // powerOff: what "Shut down computer after conversion" calls; without one the box is
    // disabled. The settings file of global gives the output and snapshot folders.
    TProgressDialog(TConverterController& converter, const TGlobalObject& global, std::shared_ptr<TPowerOff> powerOff,
                    QWidget* parent);
    ~TProgressDialog() override;

    static QSize DialogSize() { return {420, 500}; }
    static QSize PreviewSize() { return {372, 210}; }
    static QColor PreviewBackground() { return {166, 202, 240}; }

    // The captions of the batch's items by task index (the File label shows them).
    void SetItemCaptions(const QStringList& captions) { captions_ = captions; }
    // Opens the output folder at the end of the batch; the desktop's handler by default.
    using TFolderOpener = std::function<void(const QUrl&)>;
    void SetFolderOpener(TFolderOpener opener) { openFolder_ = std::move(opener); }
    // The clock the speed and the times left are measured with, in µs; a steady clock by
    // default.
    using TClock = std::function<std::int64_t()>;
    void SetClock(TClock clock) { clock_ = std::move(clock); }

    // The File label's text for an item caption: whole below 51 characters, else its first
    // 44 characters, "..", and the text from its last ".".
    static QString ShortCaption(const QString& caption);

    // The batch ran to its end without a cancel or a stop (what the end actions wait for).
    bool BatchCompleted() const { return completed_; }
    // Every task has ended (the converter's final event, which the dialog also follows by
    // itself). When the batch was not cancelled or stopped and ran a task: opens the output
    // folder when the box asks and a task wrote its file, and asks for the power-off when
    // that box asks. The dialog closes, except before a power-off after failed tasks: it then
    // names them and counts down (PowerOffDelaySeconds; Cancel keeps the computer on).
    // Once per run.
    void BatchEnded();

    static constexpr int PowerOffDelaySeconds = 60;
    // The failed tasks and the power-off countdown; hidden otherwise.
    QLabel* lblEndNotice() const { return lblEndNotice_; }
    // Ticks the countdown once a second while it runs.
    QTimer* PowerOffTimer() const { return PowerOffTimer_; }

    QLabel* imgPreview() const { return imgPreview_; }
    QLabel* lblTime() const { return lblTime_; }
    QLabel* lblLength() const { return lblLength_; }
    QLabel* lblSize() const { return lblSize_; }
    QLabel* lblProgress() const { return lblProgress_; }
    QLabel* lblOutput() const { return lblOutput_; }
    QLabel* lblSpeed() const { return lblSpeed_; }
    QLabel* lblTimeLeft() const { return lblTimeLeft_; }
    // Where the last snapshot went.
    QLabel* lblSnap() const { return lblSnap_; }
    QProgressBar* progbarFile() const { return progbarFile_; }
    // The whole batch's share done.
    QProgressBar* progbarBatch() const { return progbarBatch_; }
    QPushButton* btnPause() const { return btnPause_; }
    QPushButton* btnResume() const { return btnResume_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QCheckBox* ckShutDown() const { return ckShutDown_; }
    QCheckBox* ckOpen() const { return ckOpen_; }
    QToolButton* imgbtnSnap() const { return imgbtnSnap_; }
    QTimer* Timer1() const { return Timer1_; }
    // The latest picture of the run (null before the first).
    const QImage& PreviewFrame() const { return previewFrame_; }

public slots:
    // Every close ends here: Cancel, the window's close button, Escape and the end of the batch.
    void done(int result) override;
    // Paints the latest picture into the preview (Timer1's tick).
    void Timer1Timer();
    void btnPauseClick();
    void btnResumeClick();
    // Writes the snapshot pictures that the settings ask for.
    void imgbtnSnapClick();
    // One second of the power-off countdown; at its end the dialog closes and the computer
    // is switched off.
    void PowerOffTick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FormCloseQuery();
    void ShowPaused(bool paused);
    void FillPreview();
    void OnProgress(const TProgressInfo& info);
    void OnPreviewBitmap(int taskIndex, const QImage& picture);
    void OnTerminate(const TTerminateInfo& info);
    // Notes an event of the task; true when the figures and the picture follow it.
    bool Follows(int taskIndex);
    void OpenOutputFolder();
    void StartPowerOffCountdown();
    void ShowPowerOffCountdown();
    void ShowBatch();

    TConverterController& converter_;
    const TGlobalObject& global_;
    std::shared_ptr<TPowerOff> powerOff_;
    TFolderOpener openFolder_;
    TClock clock_;
    TProgressFigures figures_;
    QStringList captions_;

    QImage previewFrame_;
    QImage canvas_; // the preview as shown, PreviewSize()
    bool frameChanged_ = false;
    bool running_ = false;   // shown and the run not yet over for this dialog
    bool stopped_ = false;   // a task of this run was stopped, or the user cancelled
    bool completed_ = false;
    std::set<int> runningTasks_; // tasks of this run heard from that have not ended
    std::set<int> endedTasks_;
    std::map<int, QString> failedTasks_; // task -> why it failed
    bool anyWritten_ = false;            // a task of this run wrote its whole file
    int powerOffLeft_ = 0;               // seconds, while the countdown runs

    QLabel* imgPreview_ = nullptr;
    QLabel* lblTime_ = nullptr;
    QLabel* lblLength_ = nullptr;
    QLabel* lblSize_ = nullptr;
    QLabel* lblProgress_ = nullptr;
    QLabel* lblOutput_ = nullptr;
    QLabel* lblSpeed_ = nullptr;
    QLabel* lblTimeLeft_ = nullptr;
    QLabel* lblSnap_ = nullptr;
    QProgressBar* progbarFile_ = nullptr;
    QProgressBar* progbarBatch_ = nullptr;
    QPushButton* btnPause_ = nullptr;
    QPushButton* btnResume_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QCheckBox* ckShutDown_ = nullptr;
    QCheckBox* ckOpen_ = nullptr;
    QToolButton* imgbtnSnap_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QLabel* lblEndNotice_ = nullptr;
    QTimer* PowerOffTimer_ = nullptr;
};

} // namespace vek

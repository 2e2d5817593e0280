/*
 * Runs a conversion batch behind a modal progress dialog. A non-spontaneous show runs FormShow,
 * which resets every control and per-run set, starts the preview timer and asks the controller to
 * start. The controller's progress, preview, terminated and paused signals then feed the figures,
 * the two bars and the preview. Every task counts toward the batch bar, but only the newest
 * running task is on show. A terminate event without a task index ends the batch: the dialog
 * closes, opens the output folder and may power the computer off, counting down first when some
 * rows failed; done() stops the controller on every close.
 */
#include "app/ui/dialogs/TProgressDialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "app/core/AppSettings.h"
#include "app/core/GlobalObject.h"
#include "app/core/SnapshotPlan.h"
#include "app/core/CropGeometry.h"
#include "app/ui/bridge/DesktopOpener.h"
#include "app/ui/bridge/TConverterController.h"
#include "app/ui/bridge/TMessageBoxWarning.h"
#include "app/ui/bridge/TPowerOff.h"
#include "app/ui/skin/ProgramPictures.h"
#include "app/ui/start/ErrorGuard.h"
#include "app/ui/start/TApplicationErrorHandler.h"

namespace vek {

namespace {

QLabel* Caption(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Selectable, so the user can copy a figure.
QLabel* Value(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Truncates to whole seconds: 1,999,999 µs gives "1 Second", 2,500,000 gives "2 Seconds" and 0
// gives "0 Seconds".
QString Seconds(std::int64_t microseconds)
{
    const std::int64_t seconds = microseconds / 1000000;
    return QString::number(seconds) + (seconds == 1 ? QStringLiteral(" Second") : QStringLiteral(" Seconds"));
}

// The steady clock does not jump when the wall clock is set, so speeds and times left stay
// consistent.
std::int64_t SteadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The default folder opener opens on the parent widget, and clock_ reads steady microseconds; the
// canvas is a PreviewSize RGB888 image, reused for every frame and for the small snapshot.
TProgressDialog::TProgressDialog(TConverterController& converter, const TGlobalObject& global,
                                 std::shared_ptr<TPowerOff> powerOff, QWidget* parent)
    : QDialog(parent), converter_(converter), global_(global), powerOff_(std::move(powerOff)),
      openFolder_([this](const QUrl& url) { OpenOnDesktop(parentWidget(), url); }), clock_(&SteadyMicroseconds),
      canvas_(PreviewSize(), QImage::Format_RGB888)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    setModal(true);

    imgPreview_ = new QLabel(this);
    imgPreview_->setObjectName(QStringLiteral("imgPreview"));
    imgPreview_->setFixedSize(PreviewSize());
    canvas_.fill(PreviewBackground());
    imgPreview_->setPixmap(QPixmap::fromImage(canvas_));

    lblTime_ = Value("lblTime", this);
    lblLength_ = Value("lblLength", this);
    lblSize_ = Value("lblSize", this);
    lblProgress_ = Value("lblProgress", this);
    lblOutput_ = Value("lblOutput", this);
    lblSpeed_ = Value("lblSpeed", this);
    lblTimeLeft_ = Value("lblTimeLeft", this);
    lblSnap_ = Value("lblSnap", this);
    // An Ignored horizontal policy stops a long "Saved:" text from widening the button row of this
    // fixed-size dialog.
    lblSnap_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    progbarFile_ = new QProgressBar(this);
    progbarFile_->setObjectName(QStringLiteral("progbarFile"));
    progbarFile_->setRange(0, 100);
    progbarFile_->setTextVisible(true);
    progbarBatch_ = new QProgressBar(this);
    progbarBatch_->setObjectName(QStringLiteral("progbarBatch"));
    progbarBatch_->setRange(0, 100);
    progbarBatch_->setTextVisible(true);
    progbarBatch_->setFormat(QStringLiteral("Batch: %p%"));
    btnPause_ = new QPushButton(QStringLiteral("Pause"), this);
    btnPause_->setObjectName(QStringLiteral("btnPause"));
    btnResume_ = new QPushButton(QStringLiteral("Resume"), this);
    btnResume_->setObjectName(QStringLiteral("btnResume"));
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    // With auto-default off, Enter does not press Cancel, Pause or Resume.
    btnCancel_->setAutoDefault(false);
    btnPause_->setAutoDefault(false);
    btnResume_->setAutoDefault(false);
    ckShutDown_ = new QCheckBox(QStringLiteral("Shut down computer after conversion"), this);
    ckShutDown_->setObjectName(QStringLiteral("ckShutDown"));
    // Without a power-off object the box can never be ticked by the user.
    ckShutDown_->setEnabled(powerOff_ != nullptr);
    ckOpen_ = new QCheckBox(QStringLiteral("Open the output folder after conversion"), this);
    ckOpen_->setObjectName(QStringLiteral("ckOpen"));
    imgbtnSnap_ = new QToolButton(this);
    imgbtnSnap_->setObjectName(QStringLiteral("imgbtnSnap"));
    imgbtnSnap_->setIcon(ToolIcon(QStringLiteral("snapshot")));
    imgbtnSnap_->setIconSize(QSize(24, 24));
    imgbtnSnap_->setToolTip(QStringLiteral("Save snapshot picture"));
    imgbtnSnap_->setAutoRaise(true);
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    // Every 100 ms, so the preview is redrawn at most ten times a second, however often frames
    // arrive.
    Timer1_->setInterval(100);
    lblEndNotice_ = new QLabel(this);
    lblEndNotice_->setObjectName(QStringLiteral("lblEndNotice"));
    lblEndNotice_->setWordWrap(true);
    lblEndNotice_->setTextFormat(Qt::PlainText);
    lblEndNotice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblEndNotice_->hide();
    PowerOffTimer_ = new QTimer(this);
    PowerOffTimer_->setObjectName(QStringLiteral("PowerOffTimer"));
    // One tick per second of the shut-down countdown.
    PowerOffTimer_->setInterval(1000);

    // Two columns of figures: the task's times on the left, its speed and place on the right.
    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(8);
    figures->setVerticalSpacing(4);
    // Each row holds two caption and value pairs; pair c goes to columns 2c and 2c+1, so "Time
    // Left:" sits at row 1, columns 2 and 3.
    const std::pair<QLabel*, QLabel*> cells[][2] = {
        {{Caption("lbl1", "Current Time:", this), lblTime_}, {Caption("lbl6", "Speed:", this), lblSpeed_}},
        {{Caption("lbl2", "Length:", this), lblLength_}, {Caption("lbl7", "Time Left:", this), lblTimeLeft_}},
        {{Caption("lbl3", "File Size:", this), lblSize_}, {Caption("lbl4", "Progress:", this), lblProgress_}}};
    int row = 0;
    for (const auto& line : cells) {
        for (int column = 0; column < 2; ++column) {
            figures->addWidget(line[column].first, row, 2 * column, Qt::AlignRight);
            figures->addWidget(line[column].second, row, 2 * column + 1);
        }
        ++row;
    }
    figures->addWidget(Caption("lbl5", "File:", this), row, 0, Qt::AlignRight);
    // The file name spans columns 1 to 3 on the row after the figures.
    figures->addWidget(lblOutput_, row, 1, 1, 3);
    figures->setColumnStretch(1, 1);
    figures->setColumnStretch(3, 1);

    auto* preview = new QHBoxLayout;
    preview->addStretch(1);
    preview->addWidget(imgPreview_);
    preview->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(imgbtnSnap_);
    buttons->addWidget(lblSnap_, 1);
    buttons->addWidget(btnPause_);
    buttons->addWidget(btnResume_);
    buttons->addWidget(btnCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addLayout(preview);
    layout->addLayout(figures);
    layout->addWidget(progbarFile_);
    layout->addWidget(progbarBatch_);
    layout->addWidget(ckShutDown_);
    layout->addWidget(ckOpen_);
    layout->addWidget(lblEndNotice_);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(DialogSize());

    connect(btnPause_, &QPushButton::clicked, this, Guarded(this, &TProgressDialog::btnPauseClick));
    connect(btnResume_, &QPushButton::clicked, this, Guarded(this, &TProgressDialog::btnResumeClick));
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(imgbtnSnap_, &QToolButton::clicked, this, Guarded(this, &TProgressDialog::imgbtnSnapClick));
    connect(Timer1_, &QTimer::timeout, this, Guarded(this, &TProgressDialog::Timer1Timer));
    connect(PowerOffTimer_, &QTimer::timeout, this, Guarded(this, &TProgressDialog::PowerOffTick));
    // The dialog is the context object, so these lambdas run on its thread, queued when the
    // controller emits from another one.
    connect(&converter_, &TConverterController::progress, this,
            [this](const TProgressInfo& info) { Guarded([&] { OnProgress(info); })(); });
    // Not wrapped in Guarded: OnPreviewBitmap only stores the picture and raises a flag.
    connect(&converter_, &TConverterController::previewBitmap, this,
            [this](int task, const QImage& picture, int, qint64) { OnPreviewBitmap(task, picture); });
    connect(&converter_, &TConverterController::terminated, this,
            [this](const TTerminateInfo& info) { Guarded([&] { OnTerminate(info); })(); });
    connect(&converter_, &TConverterController::pausedChanged, this, &TProgressDialog::ShowPaused);
}

TProgressDialog::~TProgressDialog() = default;

// Captions up to 50 characters stay as they are; longer ones keep their first 44 characters, then
// "..", then the text from the last dot on: a 60-character "name.mkv" becomes 44 characters +
// "..".mkv", 50 in all, and a dotless one becomes 46.
QString TProgressDialog::ShortCaption(const QString& caption)
{
    if (caption.size() < 51) {
        return caption;
    }
    const qsizetype dot = caption.lastIndexOf(QLatin1Char('.'));
    return caption.left(44) + QStringLiteral("..") + (dot < 0 ? QString() : caption.mid(dot));
}

void TProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The base class runs first; only a non-spontaneous show with no run in progress starts a new
    // run, so restoring a minimised window does not start one.
    if (!event->spontaneous() && !running_) {
        FormShow();
    }
}

void TProgressDialog::FormShow()
{
    setFixedSize(DialogSize());
    for (QLabel* label : {lblTime_, lblLength_, lblSize_, lblProgress_, lblOutput_, lblSpeed_, lblTimeLeft_, lblSnap_}) {
        label->clear();
    }
    ckOpen_->setChecked(true); // the shut-down box keeps its state
    PowerOffTimer_->stop();
    powerOffLeft_ = 0;
    lblEndNotice_->clear();
    lblEndNotice_->hide();
    btnCancel_->setText(QStringLiteral("Cancel"));
    imgbtnSnap_->setEnabled(true);
    ShowPaused(false);
    previewFrame_ = QImage();
    frameChanged_ = false;
    canvas_.fill(PreviewBackground());
    imgPreview_->setPixmap(QPixmap::fromImage(canvas_));
    progbarFile_->setRange(0, 100);
    progbarFile_->setValue(0);
    progbarBatch_->setValue(0);
    // The batch figures start with the task count and the start time before StartTask, so the
    // first progress event finds them ready.
    figures_.Start(converter_.TaskCount(), clock_());
    running_ = true;
    stopped_ = false;
    completed_ = false;
    runningTasks_.clear();
    endedTasks_.clear();
    failedTasks_.clear();
    anyWritten_ = false;
    Timer1_->start();
    try {
        // The controller's thread count is passed as the number of tasks to run at once.
        converter_.StartTask(converter_.ThreadCount());
    } catch (...) {
        // Nothing of this dialog runs: it goes again without stopping whatever does run,
        // and says why once it is out of the way.
        running_ = false;
        Timer1_->stop();
        // The error is captured by value; QDialog::done is called directly, not this class's done,
        // and the handler runs only after the dialog has closed.
        QTimer::singleShot(0, this, [this, error = std::current_exception()] {
            QDialog::done(Rejected);
            TApplicationErrorHandler::Handle(error);
        });
    }
}

void TProgressDialog::done(int result)
{
    // Every close comes through here: OK, Cancel, Escape, the window's close button and the accept
    // calls of the batch end.
    FormCloseQuery();
    QDialog::done(result);
}

void TProgressDialog::FormCloseQuery()
{
    if (running_) {
        running_ = false;
        stopped_ = true; // closed before the run's end: a cancel
    }
    Timer1_->stop();
    // A close during the countdown keeps the computer on.
    PowerOffTimer_->stop();
    powerOffLeft_ = 0;
    // Called on every close, also after a batch that ended by itself.
    converter_.Stop(true);
}

void TProgressDialog::ShowPaused(bool paused)
{
    btnPause_->setEnabled(!paused);
    btnResume_->setEnabled(paused);
}

void TProgressDialog::btnPauseClick() { converter_.Pause(); }
void TProgressDialog::btnResumeClick() { converter_.Resume(); }

bool TProgressDialog::Follows(int taskIndex)
{
    // A negative index or an ended task is never on show, so a late event cannot bring an ended
    // task back.
    if (taskIndex < 0 || endedTasks_.count(taskIndex) > 0) {
        return false;
    }
    // The newest task: one after another that is each task in turn, and tasks at once do
    // not flip the figures and the picture between files.
    runningTasks_.insert(taskIndex);
    // The set is ordered, so its last element is the highest running index: with tasks 2 and 3
    // running, events from 2 feed the batch figures only, until 3 ends.
    return taskIndex == *runningTasks_.rbegin();
}

void TProgressDialog::OnProgress(const TProgressInfo& info)
{
    // After the dialog closes or the batch ends, late events are dropped.
    if (!running_) {
        return;
    }
    // Every running task counts for the batch, also one that is not on show.
    if (info.TaskIndex >= 0 && endedTasks_.count(info.TaskIndex) == 0) {
        // Reported before the Follows check, so tasks that are not on show still move the batch
        // bar and the batch time left.
        figures_.Report(info.TaskIndex, info.FrameNumber, info.CurrentDuration, info.TotalDuration, clock_());
        ShowBatch();
    }
    if (!Follows(info.TaskIndex)) {
        return;
    }
    const double fps = figures_.FramesPerSecond(info.TaskIndex);
    // A negative speed or time left means unknown and leaves the label blank.
    lblSpeed_->setText(fps >= 0 ? QString::number(fps, 'f', 1) + QStringLiteral(" fps") : QString());
    const std::int64_t left = figures_.TaskTimeLeft(info.TaskIndex);
    lblTimeLeft_->setText(left >= 0 ? QString::fromStdString(TimeLeftText(left)) : QString());
    if (info.TotalDuration > 0) {
        // 30 s of 120 s gives 25; the clamp keeps an overshoot such as 125 at 100.
        const std::int64_t percent = info.CurrentDuration * 100 / info.TotalDuration;
        progbarFile_->setValue(static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100)));
        lblLength_->setText(Seconds(info.TotalDuration));
    } else {
        lblLength_->clear(); // not known: no figure rather than a wrong one
    }
    lblTime_->setText(Seconds(info.CurrentDuration));
    // CurrentSize divided by 1000 and truncated, shown with " kb".
    lblSize_->setText(QString::number(info.CurrentSize / 1000) + QStringLiteral(" kb"));
    // The place is 1-based: task 0 of 5 reads "[1/5]".
    QString place = QStringLiteral("[%1/%2]").arg(info.TaskIndex + 1).arg(converter_.TaskCount());
    // A task's first event may come before the end of the one it follows: never more than
    // the batch runs at once.
    const int atOnce = std::min(static_cast<int>(runningTasks_.size()), converter_.ThreadCount());
    if (atOnce > 1) {
        place += QStringLiteral(" (%1 at once)").arg(atOnce);
    }
    lblProgress_->setText(place);
    // A task index without a caption gives an empty file label.
    lblOutput_->setText(info.TaskIndex >= 0 && info.TaskIndex < captions_.size() ? ShortCaption(captions_[info.TaskIndex])
                                                                                 : QString());
}

void TProgressDialog::OnPreviewBitmap(int taskIndex, const QImage& picture)
{
    if (running_ && !picture.isNull() && Follows(taskIndex)) {
        previewFrame_ = picture; // the controller's own copy: nothing else holds it
        // The flag makes the timer redraw only once for each new frame.
        frameChanged_ = true;
    }
}

void TProgressDialog::Timer1Timer()
{
    if (previewFrame_.isNull() || previewFrame_.width() <= 0 || previewFrame_.height() <= 0 || !frameChanged_) {
        return;
    }
    frameChanged_ = false;
    FillPreview();
}

void TProgressDialog::FillPreview()
{
    canvas_.fill(PreviewBackground());
    // The frame is drawn into the rectangle that AspectFit gives for its size inside the whole
    // canvas.
    const TTrackerRect fit = AspectFit(previewFrame_.width(), previewFrame_.height(),
                                       TTrackerRect{0, 0, canvas_.width(), canvas_.height()});
    QPainter painter(&canvas_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(fit.Left, fit.Top, fit.Width(), fit.Height()), previewFrame_);
    // The painter ends before the canvas is turned into a pixmap.
    painter.end();
    imgPreview_->setPixmap(QPixmap::fromImage(canvas_));
}

void TProgressDialog::OnTerminate(const TTerminateInfo& info)
{
    if (!running_) {
        return; // a run this dialog no longer shows
    }
    if (info.TaskIndex >= 0) {
        // Computed before the erase, because removing the task changes which one is newest.
        const bool followed = !runningTasks_.empty() && info.TaskIndex == *runningTasks_.rbegin();
        runningTasks_.erase(info.TaskIndex);
        // endedTasks_ is what makes Follows and OnProgress ignore any later events of this task.
        endedTasks_.insert(info.TaskIndex);
        figures_.Ended(info.TaskIndex);
        ShowBatch();
        if (info.ErrorOccurred) {
            failedTasks_[info.TaskIndex] = QString::fromStdString(info.ErrorMessage);
        } else if (info.Finished) {
            anyWritten_ = true;
            if (followed || runningTasks_.empty()) { // not while another task is on show
                progbarFile_->setValue(100);
            }
        } else {
            stopped_ = true; // stopped from elsewhere: the batch did not run to its end
        }
        return;
    }
    // An event with a negative task index ends the batch.
    BatchEnded();
}

void TProgressDialog::ShowBatch()
{
    // The floor shows 100 only when the share reaches 1: 0.996 shows 99.
    progbarBatch_->setValue(static_cast<int>(std::floor(figures_.BatchShare() * 100.0)));
    const std::int64_t left = figures_.BatchTimeLeft(clock_());
    progbarBatch_->setToolTip(left >= 0 ? QStringLiteral("Time left for the batch: ") + QString::fromStdString(TimeLeftText(left))
                                        : QString());
}

void TProgressDialog::BatchEnded()
{
    if (!running_) {
        return;
    }
    // Every task ended, failed ones included: the user left the computer to the batch. A
    // cancel or a stop means the user is at the machine, so nothing happens then.
    completed_ = !stopped_ && !endedTasks_.empty();
    running_ = false;
    if (!completed_) {
        // accept goes through done and FormCloseQuery; running_ is already false, so stopped_
        // stays as it is.
        accept();
        return;
    }
    // Power-off needs both the ticked box and a power-off object.
    const bool powerOff = ckShutDown_->isChecked() && powerOff_;
    // With failures, the folder opens first and the dialog stays open to list them while the
    // countdown runs.
    if (powerOff && !failedTasks_.empty()) {
        OpenOutputFolder();
        StartPowerOffCountdown();
        return;
    }
    // Without failures the dialog closes, the folder opens and the power-off follows at once.
    accept();
    OpenOutputFolder();
    if (powerOff) {
        powerOff_->PowerOff();
    }
}

void TProgressDialog::OpenOutputFolder()
{
    // A batch that wrote nothing has nothing to show there.
    if (!ckOpen_->isChecked() || !openFolder_ || !anyWritten_) {
        return;
    }
    // As in the preferences, the folder must be longer than two characters.
    const std::string folder = TAppSettings(global_.SettingsIniPath()).OutPutDir();
    if (folder.size() > 2) {
        openFolder_(QUrl::fromLocalFile(QString::fromStdString(folder)));
    }
}

void TProgressDialog::StartPowerOffCountdown()
{
    Timer1_->stop();
    btnPause_->setEnabled(false);
    btnResume_->setEnabled(false);
    imgbtnSnap_->setEnabled(false);
    btnCancel_->setText(QStringLiteral("Do Not Shut Down"));
    // The countdown starts at PowerOffDelaySeconds; the "Do Not Shut Down" button rejects, and
    // that close stops the countdown timer.
    powerOffLeft_ = PowerOffDelaySeconds;
    ShowPowerOffCountdown();
    lblEndNotice_->show();
    PowerOffTimer_->start();
}

void TProgressDialog::ShowPowerOffCountdown()
{
    const int failed = static_cast<int>(failedTasks_.size());
    // With 12 s left and one failure this reads "The computer shuts down in 12 s: 1 row failed.",
    // followed by one line for each failed task.
    QString text = QStringLiteral("The computer shuts down in %1 s: %2 %3 failed.")
                       .arg(powerOffLeft_)
                       .arg(failed)
                       .arg(failed == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    for (const auto& [task, why] : failedTasks_) {
        // A task without a caption is named by its 1-based number, such as "Task 3".
        const QString caption = task < captions_.size() ? ShortCaption(captions_[task]) : QStringLiteral("Task %1").arg(task + 1);
        text += QStringLiteral("\n") + caption;
        // Only the first line of the error message is shown.
        const QString reason = why.section(QLatin1Char('\n'), 0, 0);
        if (!reason.isEmpty()) {
            text += QStringLiteral(": ") + reason;
        }
    }
    lblEndNotice_->setText(text);
}

void TProgressDialog::PowerOffTick()
{
    // Ticks that come after the countdown was cleared do nothing.
    if (powerOffLeft_ <= 0) {
        return; // no countdown runs
    }
    --powerOffLeft_;
    ShowPowerOffCountdown();
    if (powerOffLeft_ > 0) {
        return;
    }
    // accept goes through FormCloseQuery, which stops the timer and clears the countdown before
    // PowerOff runs.
    accept(); // ends the countdown
    if (powerOff_) {
        powerOff_->PowerOff();
    }
}

void TProgressDialog::imgbtnSnapClick()
{
    if (previewFrame_.isNull()) {
        return;
    }
    // Both pictures are copied first, so every planned file is written from the same pair: the
    // frame at its own size and the preview-sized canvas.
    const QImage full = previewFrame_.copy();
    const QImage small = canvas_.copy();
    TAppSettings settings(global_.SettingsIniPath());
    TMessageBoxWarning warning(this);
    const TSnapshotPlan plan = PlanSnapshot(settings, warning);
    QStringList failed;
    QStringList written;
    for (const TSnapshotFile& file : plan.Files) {
        const QImage& picture = file.Full ? full : small;
        const QString path = QString::fromStdString(file.Path);
        // Only JPEG files take the plan's quality; -1 leaves BMP at Qt's default.
        if (picture.save(path, file.Jpeg ? "JPG" : "BMP", file.Jpeg ? plan.JpegQuality : -1)) {
            written << path;
        } else {
            failed << path;
        }
    }
    if (!written.isEmpty()) {
        // The folder and the first name; the tooltip lists them all.
        // The name of the first file; the tooltip gives every file with its folder.
        const QString more = written.size() > 1 ? QStringLiteral(" (+%1)").arg(written.size() - 1) : QString();
        // Three written files read, for example, "Saved: a.jpg (+2)".
        lblSnap_->setText(QStringLiteral("Saved: ") + QFileInfo(written.first()).fileName() + more);
        lblSnap_->setToolTip(written.join(QLatin1Char('\n')));
    }
    if (!failed.isEmpty()) {
        // Every path that could not be written is listed in one warning.
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             QStringLiteral("Cannot write the snapshot picture:\n") + failed.join(QLatin1Char('\n')));
    }
}

} // namespace vek

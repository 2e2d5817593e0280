/*
 * Drives the preview player from the main window's preview area and keeps the buttons, time labels
 * and position bar in step with it. Clicks, list double-clicks and completed adds come in as
 * slots. The player answers through fileOpened, positionChanged and stateChanged, which set the
 * duration, move the bar and handle the end of a title. The play state lives in the window's
 * shared flags PreviewStopped, PreviewPaused and Seeking, which these handlers read and write.
 * Event filters turn a drag on the position bar into one seek on release, and save the volume when
 * its slider is let go.
 */
#include "app/ui/mainwindow/TPreviewPanel.h"

#include <QCheckBox>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/core/CropGeometry.h"
#include "app/core/EditDialogTexts.h"
#include "app/core/SnapshotPlan.h"
#include "app/ui/bridge/DesktopOpener.h"
#include "app/ui/bridge/TMessageBoxWarning.h"
#include "app/ui/bridge/TPlayerController.h"
#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TListSources.h"
#include "app/ui/mainwindow/TMainToolBar.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/mainwindow/TPreviewArea.h"
#include "app/ui/mainwindow/WindowSettings.h"
#include "app/ui/start/ErrorGuard.h"
#include "app/ui/widgets/TVideoSurface.h"
#include "components/DVDPlugIn.h"

namespace vek {

namespace {

// The picture area in device pixels: the player lays its picture out for that size.
QSize DeviceSize(const QWidget& widget)
{
    // Example: a 400x225 widget at ratio 1.5 gives 600x338, because 337.5 rounds away from zero.
    const double ratio = widget.devicePixelRatioF();
    return QSize(static_cast<int>(std::lround(widget.width() * ratio)),
                 static_cast<int>(std::lround(widget.height() * ratio)));
}

// The slider value under x, the bar's whole width standing for its range.
int ValueAt(const QSlider& slider, int x)
{
    // The span is at least 1, so a bar not yet laid out, with width 0, still yields a value.
    return QStyle::sliderValueFromPosition(slider.minimum(), slider.maximum(), x, std::max(1, slider.width()));
}

// The preview's one time format, whole seconds as H:MM:SS (the list's too).
QString TimeLabel(qint64 microseconds)
{
    // Microseconds round to the nearest second: 1,499,999 gives 1 s and 1,500,000 gives 2 s; zero
    // and negative times show as 0.
    return QString::fromStdString(ClockText(microseconds > 0 ? (microseconds + 500000) / 1000000 : 0));
}

// The stored picture at its display shape: the rows kept, the width made what the shape
// asks (a 16:9 title of 720x576 gives 1024x576).
QImage AtDisplayAspect(const QImage& frame, double aspect)
{
    if (aspect <= 0 || frame.height() <= 0) {
        return frame;
    }
    const int width = std::max(1, static_cast<int>(std::lround(frame.height() * aspect)));
    if (width == frame.width()) {
        return frame;
    }
    return frame.scaled(width, frame.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// The area, the player and both bars are taken from the window here, so the window's Preview and
// VADareva parts must exist before the panel is made.
TPreviewPanel::TPreviewPanel(TMainWindow& window)
    : QObject(&window), window_(window), area_(window.Preview()), player_(window.VADareva()),
      bar_(area_.trcPreview()), volume_(area_.trcVolume())
{
    setObjectName(QStringLiteral("PreviewPanel"));
    connect(area_.imgbtnPlay(), &QToolButton::clicked, this, Guarded(this, &TPreviewPanel::imgbtnPlayClick));
    connect(area_.imgbtnPAuse(), &QToolButton::clicked, this, Guarded(this, &TPreviewPanel::imgbtnPauseClick));
    connect(area_.imgbtnStop(), &QToolButton::clicked, this, Guarded(this, &TPreviewPanel::imgbtnStopClick));
    connect(area_.imgbtnSnap(), &QToolButton::clicked, this, Guarded(this, &TPreviewPanel::imgbtnSnapClick));
    connect(&player_, &TPlayerController::fileOpened, this, Guarded(this, &TPreviewPanel::VADarevaFileOpen));
    connect(&player_, &TPlayerController::positionChanged, this, Guarded(this, &TPreviewPanel::VADarevaPosition));
    connect(&player_, &TPlayerController::stateChanged, this, Guarded(this, &TPreviewPanel::VADarevaState));
    connect(area_.trcVolume(), &QSlider::valueChanged, this, Guarded(this, &TPreviewPanel::trcVolumeChange));
    // The player follows the box however it changes; the setting only when the user clicks.
    connect(area_.ckMute(), &QCheckBox::toggled, this, [this](bool checked) { player_.SetMute(checked); });
    // clicked fires only for the user's click and not for setChecked, so only a change the user
    // makes reaches the setting.
    connect(area_.ckMute(), &QCheckBox::clicked, this, Guarded(this, &TPreviewPanel::ckMuteClick));
    connect(&window_.lvFiles(), &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { Guarded([this, item] { lvFilesDoubleClick(item); })(); });
    TVideoSurface* pan1 = area_.pan1();
    connect(pan1, &TVideoSurface::areaResized, this, [this](int width, int height) {
        if (player_.FileOpen()) {
            player_.ScreenResized(width, height);
        }
    });
    // Play on an empty list waits for the next add: files or a disc.
    TListSources& sources = window_.Sources();
    // filesAdded carries a count, which is turned into whether anything was added; dvdOpened
    // already carries that answer as a bool.
    connect(&sources, &TListSources::filesAdded, this, [this](int added) { Guarded([this, added] { RowsAdded(added > 0); })(); });
    connect(&sources, &TListSources::dvdOpened, this, Guarded(this, &TPreviewPanel::RowsAdded));
    bar_->installEventFilter(this);
    volume_->installEventFilter(this);
}

void TPreviewPanel::BindLibraries()
{
    if (!player_.AVLibLoaded() && !player_.LoadAVLib()) {
        Log(QString::fromStdString(player_.LastErrMsg()));
    }
}

template <class F>
void TPreviewPanel::Timed(F&& call)
{
    // Keeps, in longestCallNs_, the longest time any single wrapped player call has taken, in
    // nanoseconds.
    const auto start = std::chrono::steady_clock::now();
    call();
    const std::int64_t spent =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    longestCallNs_ = std::max(longestCallNs_, spent);
}

void TPreviewPanel::Log(const QString& text) { window_.mmoLog().appendPlainText(text); }

void TPreviewPanel::ShowPlaying()
{
    area_.imgbtnPlay()->setEnabled(false);
    area_.imgbtnPAuse()->setEnabled(true);
    area_.imgbtnStop()->setEnabled(true);
    area_.imgbtnSnap()->setEnabled(true);
    area_.trcPreview()->setEnabled(true);
}

void TPreviewPanel::ShowPaused()
{
    area_.imgbtnPlay()->setEnabled(true);
    area_.imgbtnPAuse()->setEnabled(false);
    area_.imgbtnStop()->setEnabled(true);
    area_.imgbtnSnap()->setEnabled(true);
}

void TPreviewPanel::ShowStoppedState()
{
    // The flags are cleared before the widgets are reset, so any position report that arrives
    // afterwards is ignored by VADarevaPosition.
    window_.PreviewStopped = true;
    window_.PreviewPaused = false;
    area_.ShowStopped();
}

void TPreviewPanel::imgbtnPlayClick()
{
    // From pause, play resumes the same file instead of reopening the selected row; Resume is
    // called only when the player reports that it is paused or closed.
    if (window_.PreviewPaused) {
        window_.PreviewPaused = false;
        window_.PreviewStopped = false;
        ShowPlaying();
        if (player_.PausedOrClosed()) {
            Timed([this] { player_.Resume(); });
        }
        return;
    }
    // Without the player's libraries nothing can open; the reason goes to the log and the buttons
    // stay as they were.
    if (!player_.AVLibLoaded() && !player_.LoadAVLib()) {
        Log(QString::fromStdString(player_.LastErrMsg()));
        return;
    }
    // Once this is set, OpenRow asks the player for a picture laid out at the surface's device
    // size rather than an empty size.
    previewPanel_ = true;
    TFileList& list = window_.lvFiles();
    if (list.RowCount() == 0) {
        // The flag is consumed by the next completed file add; the menu opens after this.
        window_.PlayAfterAdd = true;
        // The queued call opens the Add DVD menu only after this click handler has returned, so
        // the menu does not open inside it.
        QMetaObject::invokeMethod(window_.ToolBar().BtnAddDVD, &QToolButton::showMenu, Qt::QueuedConnection);
        return;
    }
    int index = list.SelectedIndex();
    if (index >= 0) {
        OpenRow(index, false);
        return;
    }
    // When the list has rows but none is selected, the first row is selected and opened with the
    // fixed title parameters instead of that row's own.
    list.SelectRow(0);
    index = list.SelectedIndex();
    if (index >= 0) {
        OpenRow(index, true);
    }
}

void TPreviewPanel::RowsAdded(bool added)
{
    if (!window_.PlayAfterAdd) {
        return;
    }
    // Consumed by the add that completed, whatever it brought: play never asks twice.
    window_.PlayAfterAdd = false;
    // Play is retried only when the add brought rows, so a canceled or empty add simply drops the
    // request.
    if (added && window_.lvFiles().RowCount() > 0) {
        imgbtnPlayClick();
    }
}

void TPreviewPanel::OpenRow(int index, bool fixedTitle)
{
    const TFileRowItem* row = window_.lvFiles().Row(index);
    if (!row) {
        return;
    }
    const TlvFilesRecord& record = row->Record;
    std::string name;
    // An empty SourceFile marks a disc title row; the title info is kept so that
    // LearnDisplayAspect can later work out the title's shape.
    titleOpen_ = record.SourceFile.empty();
    openTitle_ = record.TitleInfo;
    // The shape is reset on every open and learned again once the player reports that the file
    // opened.
    displayAspect_ = 0;
    if (!record.SourceFile.empty()) {
        // A file row plays its own file; only title rows read the disc.
        name = record.SourceFile;
    } else {
        // Title rows: row i is the disc's title i + 1, as the conversion start reads it.
        const TDVDParams params = fixedTitle
            ? TDVDParams{1, 0, 99, 128, 32, 2, 0}
            : TDVDParams{index + 1, 0, record.TitleInfo.ChapterCount, record.AudioID, record.SubtitleID, 2, 0};
        // The disc parameters reach the plug-in only when it is loaded; the open still goes ahead,
        // using the disc root prefixed with DVDInputPrefix.
        if (DVDPlugInLoaded()) {
            SetDVDParams(params);
        }
        name = DVDInputPrefix + window_.DvdRoot;
    }
    TVideoSurface* pan1 = area_.pan1();
    pan1->Clear();
    player_.SetRequestedScreenSize(previewPanel_ ? DeviceSize(*pan1) : QSize());
    if (!player_.Open(name, pan1, false)) {
        Log(QString::fromStdString(player_.LastErrMsg()));
    }
    // The buttons take the playing state whatever the open returned; stop returns them.
    window_.PreviewPaused = false;
    window_.PreviewStopped = false;
    ShowPlaying();
}

void TPreviewPanel::imgbtnPauseClick()
{
    // A second pause while already paused does nothing; otherwise the flags become paused but not
    // stopped, so the next play takes the resume branch.
    if (window_.PreviewPaused) {
        return;
    }
    Timed([this] { player_.Pause(); });
    window_.PreviewPaused = true;
    window_.PreviewStopped = false;
    ShowPaused();
}

void TPreviewPanel::imgbtnStopClick()
{
    // After the end of a title the preview shows as stopped with the file still open: a
    // stop then closes it too, so no other player ever finds this one holding a file.
    if (window_.PreviewStopped && !player_.FileOpen()) {
        return;
    }
    player_.Close(true);
    QSlider* bar = area_.trcPreview();
    bar->setValue(0);
    ShowStoppedState();
    area_.pan1()->Clear();
}

void TPreviewPanel::VADarevaFileOpen(qint64 duration, int frameWidth, int frameHeight)
{
    std::string info;
    // Logs the probe's format information, then the duration in seconds with the frame size; the
    // duration is read as microseconds, so 90,000,000 logs as 90.000000.
    player_.Probe().GetFormatInfo(info);
    Log(QString::fromStdString(info));
    char line[128];
    std::snprintf(line, sizeof line, "duration: %f, frame size: %dx%d", static_cast<double>(duration) / 1e6,
                  frameWidth, frameHeight);
    Log(QString::fromLatin1(line));
    window_.PreviewDuration = duration;
    LearnDisplayAspect();
    area_.lblTime()->setText(TimeLabel(0));
    area_.lblPTS()->setText(TimeLabel(duration));
    QSlider* bar = area_.trcPreview();
    bar->setTickInterval(1);
    // The bar's maximum becomes its width in pixels, at least 1, so each step is about one pixel
    // of track: a 400-pixel bar gets the range 0 to 400.
    bar->setMaximum(std::max(1, bar->width()));
    window_.Seeking = true;
    bar->setValue(0);
    window_.Seeking = false;
}

void TPreviewPanel::VADarevaPosition(qint64 position)
{
    if (window_.PreviewStopped) {
        return; // the end's return to the start, or a late report: the labels stay
    }
    area_.lblTime()->setText(TimeLabel(position));
    FollowPosition(position);
}

void TPreviewPanel::FollowPosition(qint64 position)
{
    QSlider* bar = bar_;
    // The user's hand wins while the button is down on the bar.
    if (window_.Seeking || window_.PreviewDuration <= 0 || !bar->isEnabled()) {
        return;
    }
    // Example: a duration of 60,000,000, a position of 15,000,000 and a maximum of 400 give a
    // share of 0.25 and a value of 100; positions past the end clamp to the maximum.
    const double share = std::clamp(static_cast<double>(position) / static_cast<double>(window_.PreviewDuration), 0.0, 1.0);
    bar->setValue(static_cast<int>(std::lround(share * bar->maximum())));
}

void TPreviewPanel::LearnDisplayAspect()
{
    TDisplayAspect aspect;
    if (titleOpen_) {
        aspect = TitleDisplayAspect(openTitle_);
    } else {
        aspect = FileDisplayAspect(SourceVideoOf(player_.Probe()));
    }
    // A Num of 16 and a Den of 9 give about 1.778; a zero or negative part leaves 0, which marks
    // the shape as unknown.
    displayAspect_ = aspect.Num > 0 && aspect.Den > 0 ? static_cast<double>(aspect.Num) / static_cast<double>(aspect.Den) : 0;
}

// The message clears itself after 15,000 ms.
void TPreviewPanel::Say(const QString& text) { window_.statusBar()->showMessage(text, 15000); }

void TPreviewPanel::VADarevaState(int state)
{
    // Only the end state is handled: the player is moved back to the start and paused, so the file
    // stays open while the buttons show stopped.
    if (state != psEnd) {
        return;
    }
    area_.trcPreview()->setValue(0);
    player_.Seek(4, false, 0);
    player_.Pause();
    ShowStoppedState();
    // Back at the start of a title whose length stays known.
    area_.lblPTS()->setText(TimeLabel(window_.PreviewDuration));
}

bool TPreviewPanel::eventFilter(QObject* watched, QEvent* event)
{
    QSlider* bar = bar_;
    if (watched == bar) {
        // The bar follows the mouse while the left button is down; the release seeks.
        const QEvent::Type type = event->type();
        // All four kinds of mouse event are consumed by the return of true below, so the slider's
        // own click and drag handling never runs.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int x = static_cast<int>(mouse->position().x());
            if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
                mouse->button() == Qt::LeftButton) {
                window_.Seeking = true;
                bar->setValue(ValueAt(*bar, x));
            } else if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && window_.Seeking) {
                bar->setValue(ValueAt(*bar, x));
            } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
                // A release outside the bar ends the drag without seeking. Example: a value of 100
                // out of a maximum of 400, with a duration of 60,000,000, gives a share of 0.25
                // and a target of 15,000,000, with any fraction truncated.
                if (window_.Seeking && bar->rect().contains(mouse->position().toPoint())) {
                    bar->setValue(ValueAt(*bar, x));
                    const double share = static_cast<double>(bar->value()) / std::max(1, bar->maximum());
                    const auto target = static_cast<qint64>(std::trunc(share * window_.PreviewDuration));
                    Timed([this, target] { player_.Seek(0, false, target); });
                }
                // Seeking drops on every left release, which lets FollowPosition move the bar with
                // playback again.
                window_.Seeking = false;
            }
            return true;
        }
    } else if (watched == volume_ && event->type() == QEvent::MouseButtonRelease) {
        // The volume's release is only observed: the event still goes on to the slider, and the
        // value it leaves is saved as the setting.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Guarded([this] { trcVolumeMouseUp(); })();
        }
    }
    return QObject::eventFilter(watched, event);
}

void TPreviewPanel::trcVolumeChange(int value)
{
    // Every value change, whether by drag, key or code, goes straight to the player; saving waits
    // for the mouse release.
    Timed([this, value] { player_.SetAudioVolume(value); });
}

void TPreviewPanel::trcVolumeMouseUp() { WindowSettings().SetVolume(area_.trcVolume()->value()); }

void TPreviewPanel::ckMuteClick(bool checked)
{
    Timed([this, checked] { player_.SetMute(checked); });
    WindowSettings().SetMute(checked ? 1 : 0);
}

void TPreviewPanel::lvFilesDoubleClick(QTreeWidgetItem* item)
{
    if (item) {
        imgbtnPlayClick();
    }
}

void TPreviewPanel::imgbtnSnapClick()
{
    QImage frame;
    // Taking the current frame is timed like the other player calls; a null or zero-width frame
    // ends the snapshot quietly.
    Timed([this, &frame] { frame = player_.CurrentFrame(); });
    if (frame.isNull() || frame.width() <= 0) {
        return;
    }
    if (displayAspect_ <= 0) {
        LearnDisplayAspect();
    }
    // Both pictures at the shape the source is shown at: the full one keeps the stored
    // rows, the small one is the picture as the panel fits it, without the panel's bars.
    const QImage full = AtDisplayAspect(frame.convertToFormat(QImage::Format_RGB32), displayAspect_);
    const QSize panel = area_.pan1()->size();
    // AspectFit places the full picture inside the panel's rectangle; its width and height, each
    // at least 1, give the small picture's size.
    const TTrackerRect fit = AspectFit(full.width(), full.height(), TTrackerRect{0, 0, panel.width(), panel.height()});
    const QImage small =
        full.scaled(std::max(1, fit.Width()), std::max(1, fit.Height()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    TAppSettings settings = WindowSettings();
    TMessageBoxWarning warning(&window_);
    // The plan, read from the settings, lists each file to write, with its path, JPEG or BMP type,
    // and whether it takes the full or the small picture.
    const TSnapshotPlan plan = PlanSnapshot(settings, warning);
    QStringList failed;
    QStringList written;
    for (const TSnapshotFile& file : plan.Files) {
        const QString path = QString::fromStdString(file.Path);
        QImageWriter writer(path, file.Jpeg ? "jpeg" : "bmp");
        if (file.Jpeg) {
            writer.setQuality(std::clamp(plan.JpegQuality, 1, 100));
        }
        if (writer.write(file.Full ? full : small)) {
            written << path;
        } else {
            failed << path + QStringLiteral(": ") + writer.errorString();
        }
    }
    // All failures are gathered into one warning box, one path and error per line, after every
    // file has been tried.
    if (!failed.isEmpty()) {
        QMessageBox::warning(&window_, QStringLiteral("Warning"),
                             QStringLiteral("Cannot write the snapshot picture:\n") + failed.join(QLatin1Char('\n')));
    }
    if (written.isEmpty()) {
        return;
    }
    QString said = QStringLiteral("Snapshot saved: ") + written.first();
    // Example: with three files written, the message shows the first path followed by " (and 2
    // more)".
    if (written.size() > 1) {
        said += QStringLiteral(" (and %1 more)").arg(written.size() - 1);
    }
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(plan.Folder));
    // The folder is opened after writing; when no program can open it, the status line says so
    // instead of a message box.
    if (!DesktopOpen(folder)) {
        said += QStringLiteral("; no file manager could open its folder");
    }
    Say(said);
}

} // namespace vek

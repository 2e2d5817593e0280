/*
 * Lets the user choose crop margins for one source while it plays. The video panel and a rectangle
 * tracker share one view widget, and TCropView keeps the rectangle and the four margin spin boxes
 * in step. The first show opens the source, and the fileOpened signal records its frame size and
 * length, which FormShow needs to fit the rectangle to the picture. Margins that are typed or
 * dragged go through the view, which may hold a value back. Ok writes the spin boxes' margins and
 * the zoom choice into the dialog's copy of the record.
 */
#include "app/ui/dialogs/TCropDialog.h"

#include <QApplication>
#include <cmath>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/core/CropGeometry.h"
#include "app/core/EditDialogTexts.h"
#include "app/core/TrimChoice.h"
#include "app/ui/bridge/QtString.h"
#include "app/ui/bridge/TPlayerController.h"
#include "app/ui/dialogs/EditPreviewParts.h"
#include "app/ui/start/ErrorGuard.h"
#include "app/ui/widgets/SpinBoxTyping.h"
#include "app/ui/widgets/TRectTracker.h"
#include "app/ui/widgets/TSelectionTrackBar.h"

namespace vek {

namespace {

QSpinBox* NewMarginBox(const char* name, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromUtf8(name));
    spin->setRange(-99999, 99999); // no limits of its own: the tracker's room limits it
    spin->setSingleStep(1);
    return spin;
}

} // namespace

// Without a record the dialog is still built, but record_ is then a default record and hasRecord_
// is checked before FormShow, the play button or Ok use it.
TCropDialog::TCropDialog(std::optional<TlvFilesRecord> record, TEditSource played, QWidget* parent)
    : QDialog(parent), record_(record.value_or(TlvFilesRecord{})), hasRecord_(record.has_value()),
      source_(std::move(played))
{
    setObjectName(QStringLiteral("frmCrop"));
    setWindowTitle(QStringLiteral("Crop"));
    player_ = new TPlayerController(this);
    // The media libraries are loaded only when the player reports them not loaded; if loading
    // fails, OpenInPanel later returns false.
    if (!player_->AVLibLoaded()) {
        player_->LoadAVLib();
    }

    NewPictureView();
    QVBoxLayout* left = NewPlayControls();
    QGridLayout* info = NewSourceInfo();
    QGroupBox* grpbxCrop = NewCropGroup();
    cmbZoom_ = new QComboBox(this);
    cmbZoom_->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom_->addItems({QStringLiteral("Full screen"), QStringLiteral("Letterbox")});
    // The zoom box stays hidden, yet it carries the record's zoom mode from FormShow to
    // btnOkClick.
    cmbZoom_->hide();

    btnDefault_ = NewButton("btnDefault", "&Default", this);
    btnOk_ = NewButton("btnOk", "Ok", this);
    btnCancel_ = NewButton("btnCancel", "Cancel", this);
    btnOk_->setDefault(true);

    auto* right = new QVBoxLayout;
    right->addLayout(info);
    right->addWidget(grpbxCrop);
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addSpacing(8);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault_);
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    ConnectControls();
}

void TCropDialog::NewPictureView()
{
    // The picture and the rectangle over it share one panel, so the video view and the
    // tracker's bounds are in the same coordinates.
    pnlView_ = new QWidget(this);
    pnlView_->setObjectName(QStringLiteral("pnlView"));
    pnlView_->setFixedSize(PreviewSize());
    imgPreview_ = NewVideoPanel(pnlView_, PreviewSize());
    // The picture fills the view from its top-left corner, so its offset is 0,0 and its
    // coordinates match the tracker's.
    imgPreview_->setGeometry(QRect(QPoint(0, 0), PreviewSize()));
    QPalette sky = imgPreview_->palette();
    sky.setColor(QPalette::Window, QColor(166, 202, 240));
    imgPreview_->setPalette(sky);
    // The tracker is a sibling placed over the picture, and raise keeps it above the video.
    tracker_ = new TRectTracker(pnlView_);
    tracker_->raise();
    view_ = std::make_unique<TCropView>(tracker_->Tracker());
}

QVBoxLayout* TCropDialog::NewPlayControls()
{
    trcPreview_ = new TSelectionTrackBar(this);
    trcPreview_->setObjectName(QStringLiteral("trcPreview"));
    imgbtnPlay_ = NewPlayButton("imgbtnPlay", "play", this);
    imgbtnpause_ = NewPlayButton("imgbtnpause", "pause", this);
    auto* lbl1 = new QLabel(QStringLiteral("Time:"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lblPTS_ = new QLabel(this);
    lblPTS_->setObjectName(QStringLiteral("lblPTS"));
    auto* playRow = new QHBoxLayout;
    playRow->addWidget(imgbtnPlay_);
    playRow->addWidget(imgbtnpause_);
    playRow->addSpacing(8);
    playRow->addWidget(lbl1);
    playRow->addWidget(lblPTS_, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(pnlView_);
    left->addWidget(trcPreview_);
    left->addLayout(playRow);
    left->addStretch(1);
    return left;
}

QGridLayout* TCropDialog::NewSourceInfo()
{
    auto* lblLength1 = new QLabel(QStringLiteral("Length:"), this);
    lblLength1->setObjectName(QStringLiteral("lblLength1"));
    lblLength_ = new QLabel(this);
    lblLength_->setObjectName(QStringLiteral("lblLength"));
    auto* lbl2 = new QLabel(QStringLiteral("Source File:"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lblSourceName_ = new QLabel(this);
    lblSourceName_->setObjectName(QStringLiteral("lblSourceName"));

    auto* info = new QGridLayout;
    info->addWidget(lbl2, 0, 0);
    info->addWidget(lblSourceName_, 1, 0, 1, 2);
    info->addWidget(lblLength1, 2, 0);
    info->addWidget(lblLength_, 2, 1);
    return info;
}

QGroupBox* TCropDialog::NewCropGroup()
{
    auto* grpbxCrop = new QGroupBox(QStringLiteral("Crop Size"), this);
    grpbxCrop->setObjectName(QStringLiteral("grpbxCrop"));
    spedUp_ = NewMarginBox("spedUp", grpbxCrop);
    spedDown_ = NewMarginBox("spedDown", grpbxCrop);
    spedLeft_ = NewMarginBox("spedLeft", grpbxCrop);
    spedRight_ = NewMarginBox("spedRight", grpbxCrop);
    btnReset_ = NewButton("btnReset", "Reset", grpbxCrop);
    auto* cropGrid = new QGridLayout(grpbxCrop);
    cropGrid->addWidget(new QLabel(QStringLiteral("Up"), grpbxCrop), 0, 0);
    cropGrid->addWidget(spedUp_, 0, 1);
    cropGrid->addWidget(new QLabel(QStringLiteral("Down"), grpbxCrop), 1, 0);
    cropGrid->addWidget(spedDown_, 1, 1);
    cropGrid->addWidget(new QLabel(QStringLiteral("Left"), grpbxCrop), 2, 0);
    cropGrid->addWidget(spedLeft_, 2, 1);
    cropGrid->addWidget(new QLabel(QStringLiteral("Right"), grpbxCrop), 3, 0);
    cropGrid->addWidget(spedRight_, 3, 1);
    cropGrid->addWidget(btnReset_, 4, 0, 1, 2);
    return grpbxCrop;
}

void TCropDialog::ConnectControls()
{
    connect(player_, &TPlayerController::fileOpened, this, [this](qint64 d, int w, int h) { FileOpened(d, w, h); });
    // Positions arrive in µs and are rounded to whole seconds, so 90,400,000 is shown as
    // ClockText(90).
    connect(player_, &TPlayerController::positionChanged, this,
            [this](qint64 p) { lblPTS_->setText(Q(ClockText(static_cast<std::int64_t>(std::llround(p / 1e6))))); });
    connect(player_, &TPlayerController::stateChanged, this, [this](int s) { StateChanged(s); });
    auto seek = [this](int position) {
        // No seek happens while the bar is being reset or while the left button drags the slider;
        // the release is handled separately by leftReleased.
        if (seekSuppressed_ || (QApplication::mouseButtons() & Qt::LeftButton)) {
            return;
        }
        const int max = trcPreview_->maximum();
        // For a 10,000,000 µs source and a 0..300 bar, position 150 gives 5,000,000 and seeks.
        // Position 0 gives 0 and never seeks, and neither does a source of length 0.
        if (max > 0 && SourceDuration * position / max > 0) {
            player_->Seek(0, false, TrackTime(position, max, SourceDuration));
        }
    };
    connect(trcPreview_, &QSlider::valueChanged, this, seek);
    // The place where the button was let go: the change while it was held was ignored.
    connect(trcPreview_, &TSelectionTrackBar::leftReleased, this, [this](int position) {
        const int max = trcPreview_->maximum();
        if (!seekSuppressed_ && max > 0 && SourceDuration * position / max > 0) {
            player_->Seek(0, false, TrackTime(position, max, SourceDuration));
        }
    });
    // A press starts a drag in the view; each move after it goes through TrackerMouseMove, which
    // also refreshes the boxes.
    connect(tracker_, &TRectTracker::mouseDown, this, [this] { view_->TrackerMouseDown(); });
    connect(tracker_, &TRectTracker::mouseMoved, this, [this](int x, int y) { TrackerMouseMove(x, y); });
    connect(spedUp_, &QSpinBox::valueChanged, this, [this](int v) { SpinChanged(spedUp_, TCropView::sdUp, v); });
    connect(spedDown_, &QSpinBox::valueChanged, this, [this](int v) { SpinChanged(spedDown_, TCropView::sdDown, v); });
    connect(spedLeft_, &QSpinBox::valueChanged, this, [this](int v) { SpinChanged(spedLeft_, TCropView::sdLeft, v); });
    connect(spedRight_, &QSpinBox::valueChanged, this,
            [this](int v) { SpinChanged(spedRight_, TCropView::sdRight, v); });
    connect(imgbtnPlay_, &QToolButton::clicked, this, Guarded(this, &TCropDialog::imgbtnPlayClick));
    connect(imgbtnpause_, &QToolButton::clicked, this, Guarded(this, &TCropDialog::imgbtnpauseClick));
    connect(btnReset_, &QPushButton::clicked, this, Guarded(this, &TCropDialog::btnResetClick));
    // Default and Reset do the same thing: both restore the rectangle through the view's Reset.
    connect(btnDefault_, &QPushButton::clicked, this, Guarded(this, &TCropDialog::btnResetClick));
    connect(btnOk_, &QPushButton::clicked, this, Guarded(this, &TCropDialog::btnOkClick));
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Closing here covers a dialog that is deleted without passing through done, which closes the
// player too.
TCropDialog::~TCropDialog() { player_->Close(true); }

void TCropDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs only on the first show, so showing the dialog again does not reopen the file.
    if (!shown_) {
        shown_ = true;
        Guarded([this] { FormShow(); })();
    }
}

void TCropDialog::FormShow()
{
    resize(ShownSize());
    lblSourceName_->clear();
    lblPTS_->clear();
    lblLength_->clear();
    // Both flags start set and are cleared only once the source has opened.
    Paused = true;
    Stopped = true;
    for (QSpinBox* spin : {spedUp_, spedDown_, spedLeft_, spedRight_}) {
        DisableTyping(spin);
    }
    // With no record there is nothing to crop: the tracker is hidden and the player is never
    // opened.
    if (!hasRecord_) {
        tracker_->hide();
        return;
    }
    const TlvFilesRecord& record = record_;
    cmbZoom_->setCurrentIndex(ZoomIndexOf(record.ZoomMode)); // 2 and 3 leave it without a choice
    // If opening fails, both play buttons are disabled, so imgbtnPlayClick cannot be reached.
    if (!OpenInPanel(*player_, imgPreview_, source_.InputName)) {
        imgbtnPlay_->setEnabled(false);
        imgbtnpause_->setEnabled(false);
        tracker_->hide();
        return;
    }
    Paused = false;
    Stopped = false;
    imgbtnPlay_->setEnabled(false);
    imgbtnpause_->setEnabled(true);
    // The frame size comes from FileOpened. While it is not positive there is nothing to fit, so
    // the tracker is hidden and the boxes show 0 without reaching SpinChanged.
    if (SourceWidth <= 0 || SourceHeight <= 0) {
        tracker_->setEnabled(false);
        tracker_->hide();
        for (QSpinBox* spin : {spedUp_, spedDown_, spedLeft_, spedRight_}) {
            const QSignalBlocker block(spin);
            spin->setValue(0);
            spin->setEnabled(false);
        }
    } else {
        // AspectFit places the source's shape inside the preview rectangle, and adding the
        // picture's position turns the result into view coordinates, which the tracker also uses.
        const TTrackerRect fitted = AspectFit(SourceWidth, SourceHeight, {0, 0, imgPreview_->width(), imgPreview_->height()});
        view_->SetVideoView(imgPreview_->x() + fitted.Left, imgPreview_->y() + fitted.Top, fitted.Width(), fitted.Height());
        // The record's stored margins place the rectangle, and ShowMargins then copies the margins
        // the view ends with into the boxes.
        view_->PlaceFor(ViewMarginsOf(record));
        ShowMargins();
        tracker_->setEnabled(true);
        tracker_->show();
        tracker_->raise();
    }
    lblSourceName_->setText(Q(ShortSourceName(source_.SourceName)));
    if (SourceNameShortened(source_.SourceName)) {
        // A shortened name gets a fixed label width of 290 pixels.
        lblSourceName_->setFixedWidth(290);
    }
    lblLength_->setText(Q(LengthSecondsText(SourceDuration)));
    tracker_->update();
}

void TCropDialog::FileOpened(qint64 duration, int frameWidth, int frameHeight)
{
    SourceWidth = frameWidth;
    SourceHeight = frameHeight;
    // The picture is shown in the same shape as the rectangle is fitted: by its stored size.
    if (frameWidth > 0 && frameHeight > 0) {
        // A 720 x 576 frame, for example, gives a ratio of 1.25.
        player_->SetAspectRatio(static_cast<double>(frameWidth) / frameHeight);
    }
    SourceDuration = duration;
    lblLength_->setText(Q(ClockText(static_cast<std::int64_t>(std::llround(duration / 1e6)))));
    lblPTS_->setText(QStringLiteral("0.0"));
    // Seeking is suppressed while the bar is reset, because changing its range and value emits
    // valueChanged, and the seek handler would otherwise act on it.
    seekSuppressed_ = true;
    trcPreview_->setPageStep(5);
    ResetSeekBar(trcPreview_, duration);
    seekSuppressed_ = false;
}

void TCropDialog::StateChanged(int state)
{
    if (state == psPause) {
        Paused = true;
        Stopped = false;
        imgbtnPlay_->setEnabled(true);
        imgbtnpause_->setEnabled(false);
    } else if (state == psEnd) {
        imgbtnPlay_->setEnabled(true);
        imgbtnpause_->setEnabled(false);
        Stopped = true;
        player_->Seek(0, false, 0);
        player_->Pause();
    }
}

void TCropDialog::imgbtnPlayClick()
{
    // A paused source resumes, and a stopped one with a record and an input is opened again; while
    // it plays, the click does nothing.
    if (Paused) {
        player_->Resume();
        Stopped = false;
        Paused = false;
        imgbtnPlay_->setEnabled(false);
        imgbtnpause_->setEnabled(true);
    } else if (Stopped && hasRecord_ && !source_.InputName.empty()) {
        // If the reopen fails, both buttons are disabled.
        if (player_->Open(source_.InputName, VideoSurfaceOf(imgPreview_), false)) {
            Paused = false;
            Stopped = false;
            imgbtnPlay_->setEnabled(false);
            imgbtnpause_->setEnabled(true);
        } else {
            imgbtnPlay_->setEnabled(false);
            imgbtnpause_->setEnabled(false);
        }
    }
}

void TCropDialog::imgbtnpauseClick()
{
    // Paused is what imgbtnPlayClick checks first, so the next play click resumes the source
    // instead of reopening it.
    Paused = true;
    Stopped = false;
    player_->Pause();
    imgbtnPlay_->setEnabled(true);
    imgbtnpause_->setEnabled(false);
}

void TCropDialog::ShowMargins()
{
    const TCropMargins& m = view_->Margins();
    // Signals are blocked while the values go in, so the boxes do not feed the same margins back
    // into the view through SpinChanged.
    const std::pair<QSpinBox*, int> values[] = {{spedUp_, m.Up}, {spedDown_, m.Down}, {spedLeft_, m.Left}, {spedRight_, m.Right}};
    for (const auto& [spin, value] : values) {
        const QSignalBlocker block(spin);
        spin->setValue(value);
    }
}

void TCropDialog::TrackerMouseMove(int x, int y)
{
    // The view moves the rectangle first, and the boxes then show the margins it ends with.
    view_->TrackerMouseMove(x, y);
    ShowMargins();
}

void TCropDialog::SpinChanged(QSpinBox* spin, int side, int value)
{
    // While the view itself is moving the rectangle, a change in a box is only its echo and is
    // ignored.
    if (view_->TrackerUpdating()) {
        return;
    }
    // The view returns the margin it accepted. A box showing something else is set back with its
    // signal blocked; for example, 500 typed where only 200 fits shows 200.
    const int shown = view_->SpinChanged(static_cast<TCropView::TSide>(side), value);
    if (shown != value) {
        const QSignalBlocker block(spin);
        spin->setValue(shown);
    }
}

void TCropDialog::btnResetClick()
{
    view_->Reset();
    ShowMargins();
}

void TCropDialog::btnOkClick()
{
    if (hasRecord_) {
        // The boxes' values are what gets stored, and ShowMargins and SpinChanged keep them equal
        // to the view's margins.
        const TCropMargins shown{spedUp_->value(), spedDown_->value(), spedLeft_->value(), spedRight_->value()};
        // The margins go to StoreCrop together with the view's size and the source's frame size,
        // and StoreCrop writes into record_.
        StoreCrop(shown, view_->ViewWidth(), view_->ViewHeight(), SourceWidth, SourceHeight, record_);
        record_.ZoomMode = ZoomModeOf(cmbZoom_->currentIndex(), record_.ZoomMode);
    }
    accept();
}

void TCropDialog::done(int result)
{
    // The player is closed, with waiting, whether the dialog is accepted or rejected, before the
    // result is passed on.
    player_->Close(true);
    QDialog::done(result);
}

} // namespace vek

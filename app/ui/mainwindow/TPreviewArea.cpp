/*
 * Builds the preview group's widgets and stacks them top to bottom. The video surface takes the
 * spare height, and below it come a row of player buttons with the elapsed and total times, then
 * the position bar, then the volume slider beside Mute. This file only sets their look and
 * starting state; TPreviewPanel connects them to the player and changes which ones are enabled.
 */
#include "app/ui/mainwindow/TPreviewArea.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/skin/ProgramPictures.h"
#include "app/ui/widgets/TSelectionTrackBar.h"

namespace vek {

namespace {

// Every player button shares one look: a 20x20 icon chosen by role from the program's pictures, a
// tooltip, and auto-raise so that only the hovered button draws a frame.
QToolButton* PlayerButton(const char* name, const char* role, const char* hint, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(ToolIcon(QLatin1String(role)));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(QLatin1String(hint));
    button->setAutoRaise(true);
    return button;
}

} // namespace

TPreviewArea::TPreviewArea(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("suiGroupBox1"));
    pan1_ = new TVideoSurface(this);
    pan1_->setObjectName(QStringLiteral("pan1"));
    pan1_->setMinimumSize(160, 90);
    pan1_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    imgbtnPlay_ = PlayerButton("imgbtnPlay", "play", "play", this);
    imgbtnPAuse_ = PlayerButton("imgbtnPAuse", "pause", "pause", this);
    imgbtnStop_ = PlayerButton("imgbtnStop", "stop", "stop", this);
    imgbtnSnap_ = PlayerButton("imgbtnSnap", "snapshot", "capture image", this);
    lblTime_ = new QLabel(this);
    lblTime_->setObjectName(QStringLiteral("lblTime"));
    lblPTS_ = new QLabel(this);
    lblPTS_->setObjectName(QStringLiteral("lblPTS"));
    trcPreview_ = new QSlider(Qt::Horizontal, this);
    trcPreview_->setObjectName(QStringLiteral("trcPreview"));
    // A click on the volume track puts the handle there, as on the editing dialogs' bars.
    trcVolume_ = new TSelectionTrackBar(this);
    trcVolume_->setObjectName(QStringLiteral("trcVolume"));
    // The volume runs from 0 to 128; TPreviewPanel passes each value to the player unchanged and
    // stores it in the settings on mouse release.
    trcVolume_->setRange(0, 128);
    trcVolume_->setToolTip(QStringLiteral("volume"));
    ckMute_ = new QCheckBox(QStringLiteral("Mute"), this);
    ckMute_->setObjectName(QStringLiteral("ckMute"));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QToolButton* button : {imgbtnPlay_, imgbtnPAuse_, imgbtnStop_, imgbtnSnap_}) {
        buttons->addWidget(button);
    }
    // The stretch pushes the two time labels to the right edge, where they read elapsed / total.
    buttons->addStretch(1);
    buttons->addWidget(lblTime_);
    buttons->addWidget(new QLabel(QStringLiteral("/"), this));
    buttons->addWidget(lblPTS_);
    auto* volume = new QHBoxLayout;
    volume->addWidget(trcVolume_, 1);
    volume->addSpacing(8);
    volume->addWidget(ckMute_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    // Stretch factor 1 lets the video surface take all the extra height, while the controls below
    // keep their natural height.
    layout->addWidget(pan1_, 1);
    layout->addLayout(buttons);
    layout->addWidget(trcPreview_);
    layout->addLayout(volume);
    // The area starts in the stopped state, so pause, stop, snapshot and the position bar cannot
    // be used until something plays.
    ShowStopped();
}

void TPreviewArea::ShowStopped()
{
    imgbtnPlay_->setEnabled(true);
    imgbtnPAuse_->setEnabled(false);
    imgbtnStop_->setEnabled(false);
    imgbtnSnap_->setEnabled(false);
    trcPreview_->setValue(0);
    trcPreview_->setEnabled(false);
    lblTime_->setText(QStringLiteral("0:00:00"));
    lblPTS_->setText(QStringLiteral("0:00:00"));
}

} // namespace vek

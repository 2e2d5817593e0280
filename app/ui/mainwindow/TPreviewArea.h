#pragma once
// The preview group (suiGroupBox1): the picture panel, the play, pause, stop and snapshot
// buttons, the position bar with its time labels, the volume slider and the Mute box.
#include <QGroupBox>

#include "app/ui/widgets/TVideoSurface.h"

class QCheckBox;
class QLabel;
class QSlider;
class QToolButton;

namespace vek {

class TPreviewArea : public QGroupBox {
    Q_OBJECT
public:
    explicit TPreviewArea(QWidget* parent);

    // Buttons as when stopped: play enabled; pause, stop and snapshot disabled; the
    // position bar disabled and at 0; both times "0:00:00".
    void ShowStopped();

    // The picture panel the player draws into.
    TVideoSurface* pan1() const { return pan1_; }
    QToolButton* imgbtnPlay() const { return imgbtnPlay_; }
    QToolButton* imgbtnPAuse() const { return imgbtnPAuse_; }
    QToolButton* imgbtnStop() const { return imgbtnStop_; }
    QToolButton* imgbtnSnap() const { return imgbtnSnap_; }
    QSlider* trcPreview() const { return trcPreview_; }
    QLabel* lblTime() const { return lblTime_; }
    QLabel* lblPTS() const { return lblPTS_; }
    QSlider* trcVolume() const { return trcVolume_; }
    QCheckBox* ckMute() const { return ckMute_; }

private:
    TVideoSurface* pan1_ = nullptr;
    QToolButton* imgbtnPlay_ = nullptr;
    QToolButton* imgbtnPAuse_ = nullptr;
    QToolButton* imgbtnStop_ = nullptr;
    QToolButton* imgbtnSnap_ = nullptr;
    QSlider* trcPreview_ = nullptr;
    QLabel* lblTime_ = nullptr;
    QLabel* lblPTS_ = nullptr;
    QSlider* trcVolume_ = nullptr;
    QCheckBox* ckMute_ = nullptr;
};

} // namespace vek

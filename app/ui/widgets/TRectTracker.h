#pragma once
// The crop rectangle over the picture: a transparent child widget that follows the bounds of
// its TCustomRectTracker, paints the dotted frame and the eight handles, and passes the
// mouse to it. The signals carry the tracker's own events.
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "app/core/RectTracker.h"

namespace vek {

class TRectTracker : public QWidget {
    Q_OBJECT
public:
    explicit TRectTracker(QWidget* parent);

    TCustomRectTracker& Tracker() { return tracker_; }
    const TCustomRectTracker& Tracker() const { return tracker_; }
    // Bounds in the parent's coordinates.
    void SetBounds(const QRect& bounds) { tracker_.SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height()); }
    QRect Bounds() const;
    // The bounds inset by 2 on every side, in the parent's coordinates.
    QRect TrackRect() const;

    // A control kept 5 pixels inside the tracker; setting one places the tracker 5 pixels
    // around it. nullptr (or the tracker itself) forgets it.
    void SetAcControl(QWidget* control);
    QWidget* AcControl() const { return acControl_; }

signals:
    void mouseDown(int x, int y);
    // After the tracker has moved or resized itself; also while no button is held.
    void mouseMoved(int x, int y);
    void mouseUp(int x, int y);
    // The bounds changed during a drag (at the button's release), with the track rectangle.
    void changed(const QRect& trackRect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FollowBounds();

    TCustomRectTracker tracker_;
    QPointer<QWidget> acControl_;
    bool settingAcControl_ = false;
};

} // namespace vek

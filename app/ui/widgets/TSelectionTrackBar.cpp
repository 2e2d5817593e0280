/*
 * A horizontal slider that jumps to the clicked place and then drags as QSlider does. It can hide
 * its handle and draws a translucent selection bracket at the groove. ValueAt and paintEvent map
 * between pixels and values the same way. The usable span is the width minus the handle's width,
 * offset by half a handle, so a value sits where the handle's centre would be.
 */
#include "app/ui/widgets/TSelectionTrackBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace vek {

TSelectionTrackBar::TSelectionTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::NoTicks);
}

void TSelectionTrackBar::SetSelection(int start, int end)
{
    selStart_ = start;
    selEnd_ = end;
    update();
}

void TSelectionTrackBar::SetSliderVisible(bool visible)
{
    sliderVisible_ = visible;
    update();
}

int TSelectionTrackBar::ValueAt(int x) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int span = width() - handle.width();
    // Example: range 0..100, width 210 and a 10-pixel handle give a span of 200; x = 105 becomes
    // position 100, value 50.
    return QStyle::sliderValueFromPosition(minimum(), maximum(), x - handle.width() / 2, span);
}

void TSelectionTrackBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        // Straight to the clicked place, then dragging as usual.
        setValue(ValueAt(event->position().toPoint().x()));
    }
    // QSlider's own press handling runs after the jump, so any drag starts from the clicked place.
    QSlider::mousePressEvent(event);
}

void TSelectionTrackBar::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    // The base handler runs first so value() holds the drag's end; a release outside the bar emits
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit leftReleased(value());
    }
}

void TSelectionTrackBar::paintEvent(QPaintEvent* event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Only the groove is always drawn; the handle and ticks are added as they apply, which is how
    // the handle can be hidden.
    option.subControls = QStyle::SC_SliderGroove;
    if (sliderVisible_) {
        option.subControls |= QStyle::SC_SliderHandle;
    }
    if (tickPosition() != QSlider::NoTicks) {
        option.subControls |= QStyle::SC_SliderTickmarks;
    }
    QPainter painter(this);
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    Q_UNUSED(event);
    // Nothing is drawn for an empty or reversed selection or for a slider with no range.
    if (selEnd_ > selStart_ && maximum() > minimum()) {
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const int span = width() - handle.width();
        const int x0 = QStyle::sliderPositionFromValue(minimum(), maximum(), selStart_, span) + handle.width() / 2;
        const int x1 = QStyle::sliderPositionFromValue(minimum(), maximum(), selEnd_, span) + handle.width() / 2;
        QColor colour = palette().color(QPalette::Highlight);
        // Alpha 150 lets the groove show through the marks.
        colour.setAlpha(150);
        // A 3-pixel bar just below the groove between the marks; the two one-pixel ticks run from
        // 2 pixels above the groove down past that bar.
        painter.fillRect(QRect(x0, groove.bottom() + 1, x1 - x0 + 1, 3), colour);
        painter.fillRect(QRect(x0, groove.top() - 2, 1, groove.height() + 6), colour);
        painter.fillRect(QRect(x1, groove.top() - 2, 1, groove.height() + 6), colour);
    }
}

} // namespace vek

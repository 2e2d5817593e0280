/*
 * Shows a TProfileListView in a frameless pop-up and hides the pop-up when the view chooses a
 * profile or asks to close. A press outside the pop-up also hides it. If that press fell on a
 * registered toggle widget, it is kept from reaching that widget. Every route to hiding ends in
 * hideEvent, which emits hidden.
 */
#include "app/ui/widgets/TProfileListPopup.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/widgets/TProfileListView.h"
#include "app/ui/widgets/TProfileRowPainter.h"

namespace vek {

TProfileListPopup::TProfileListPopup(TProfileList& rows, TEdition edition, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    auto layout = std::make_unique<QVBoxLayout>();
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // The view's parent is this pop-up, so the released pointer is owned by Qt's parent tree and
    // view_ does not own it.
    view_ = std::make_unique<TProfileListView>(rows, edition, this).release();
    layout->addWidget(view_);
    setLayout(layout.release());
    // Focus given to the pop-up goes to the view, so the view's keyPressEvent gets the keys.
    setFocusProxy(view_);
    connect(view_, &TProfileListView::profileChosen, this, &QWidget::hide);
    connect(view_, &TProfileListView::closeRequested, this, &QWidget::hide);
}

void TProfileListPopup::SetToggleWidgets(const QList<QWidget*>& widgets)
{
    toggleWidgets_.clear();
    for (QWidget* widget : widgets) {
        // Held as QPointer, so a toggle widget destroyed later reads as null and is skipped.
        toggleWidgets_.append(widget);
    }
}

void TProfileListPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(ProfileRowColour::CurrentFrame);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TProfileListPopup::mousePressEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    for (const QPointer<QWidget>& widget : toggleWidgets_) {
        if (widget && widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(global))) {
            // WA_NoMouseReplay stops Qt from re-delivering this press to the widget under the
            // pointer after the pop-up closes.
            setAttribute(Qt::WA_NoMouseReplay);
            break;
        }
    }
    hide();
}

void TProfileListPopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit hidden();
}

} // namespace vek

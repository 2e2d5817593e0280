/*
 * Draws the profile drop-down's read-only box as a framed, right-elided line of text and turns
 * input into the box's signals. A left press takes the focus and emits clicked, and a left
 * double-click emits doubleClicked. F4, Alt+Up, Alt+Down and Space emit toggleKeyPressed and are
 * consumed, while other keys go on to QWidget. SetText repaints only when the text really changes.
 */
#include "app/ui/widgets/TProfileBox.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/ui/widgets/TProfileRowPainter.h"

namespace vek {

namespace {
constexpr int TextIndent = 4;
} // namespace

TProfileBox::TProfileBox(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // paintEvent fills the whole rect before drawing anything, which is what lets Qt skip clearing
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TProfileBox::SetText(const QString& text)
{
    if (text == text_) {
        return;
    }
    text_ = text;
    setAccessibleName(text_);
    update();
}

QSize TProfileBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The width is the text plus both indents plus the two frame pixels, and the height is at
    // least 22; a font 15 pixels high gives max(22, 15 + 8) = 23.
    return {metrics.horizontalAdvance(text_) + 2 * TextIndent + 2, std::max(22, metrics.height() + 8)};
}

QSize TProfileBox::minimumSizeHint() const { return {60, sizeHint().height()}; }

void TProfileBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // With a one-pixel pen, drawRect covers one pixel beyond the rect's width and height, so the
    // frame rect is shrunk to keep its right and bottom lines inside the widget.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), ProfileRowColour::Background);
    painter.setPen(hasFocus() ? ProfileRowColour::CurrentFrame : palette().color(QPalette::Mid));
    painter.drawRect(frame);
    painter.setPen(isEnabled() ? palette().color(QPalette::Text)
                               : palette().color(QPalette::Disabled, QPalette::Text));
    const QRect textRect = rect().adjusted(TextIndent, 1, -TextIndent, -1);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text_, Qt::ElideRight, textRect.width()));
}

void TProfileBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        emit clicked();
    }
}

void TProfileBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
    }
}

void TProfileBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool altArrow = (event->modifiers() & Qt::AltModifier) && (key == Qt::Key_Down || key == Qt::Key_Up);
    if (key == Qt::Key_F4 || altArrow || key == Qt::Key_Space) {
        emit toggleKeyPressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vek

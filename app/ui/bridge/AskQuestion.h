#pragma once
// A yes/no question in a modal message box (question icon, Yes and No, Escape is No).
#include <QString>

class QWidget;

namespace vek {

// True when the user answers Yes; No, Escape or closing the box is false.
bool AskQuestion(QWidget* parent, const QString& caption, const QString& text);

} // namespace vek

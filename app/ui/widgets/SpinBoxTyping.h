#pragma once
// Spin boxes whose value changes by their arrows only (the arrow keys and buttons still step).
class QAbstractSpinBox;

namespace vek {

void DisableTyping(QAbstractSpinBox* spin);

} // namespace vek

#pragma once
// The core's texts (UTF-8) as the widgets show them.
#include <QString>

#include <string>

namespace vek {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace vek

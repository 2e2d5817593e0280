#pragma once
// The profile categories' icons: one small glyph per device or format family, chosen by the
// category's header text so that both editions' catalogues find theirs.
#include <QIcon>

#include <string_view>

namespace vek {

// The 20 x 20 icon for the category headed `header`; an unknown header gets a film frame.
QIcon CategoryIconForHeader(std::string_view header);

} // namespace vek

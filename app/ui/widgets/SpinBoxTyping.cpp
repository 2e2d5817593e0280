#include "app/ui/widgets/SpinBoxTyping.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

namespace vek {

void DisableTyping(QAbstractSpinBox* spin)
{
    // The box's own editor: read-only text still shows every stepped value.
    if (auto* editor = spin->findChild<QLineEdit*>()) {
        editor->setReadOnly(true);
    }
}

} // namespace vek

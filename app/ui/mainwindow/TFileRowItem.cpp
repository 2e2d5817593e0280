#include "app/ui/mainwindow/TFileRowItem.h"

namespace vek {

TFileRowItem::TFileRowItem(const QStringList& texts) : QTreeWidgetItem(texts)
{
    setFlags((flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    SetChecked(true);
}

} // namespace vek

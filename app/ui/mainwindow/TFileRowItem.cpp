#include "app/ui/mainwindow/TFileRowItem.h"

namespace vek {

TFileRowItem::TFileRowItem(const QStringList& texts) : QTreeWidgetItem(texts)
{
    setFlags((flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    SetChecked(true);
}

void TFileRowItem::SetFailMessage(const QString& text)
{
    failMessage_ = text;
    for (int c = 0; c < columnCount(); ++c) {
        setToolTip(c, text);
    }
}

} // namespace vek

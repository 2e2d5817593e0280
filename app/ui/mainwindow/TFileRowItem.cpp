#include "app/ui/mainwindow/TFileRowItem.h"

#include <algorithm>

#include <QTreeWidget>

namespace vek {

TFileRowItem::TFileRowItem(const QStringList& texts) : QTreeWidgetItem(texts)
{
    setFlags((flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    SetChecked(true);
}

void TFileRowItem::SetFailMessage(const QString& text)
{
    failMessage_ = text;
    // Every column of the list, not only those the row has texts in: the hover shows it anywhere.
    const int columns = treeWidget() ? std::max(treeWidget()->columnCount(), columnCount()) : columnCount();
    for (int c = 0; c < columns; ++c) {
        setToolTip(c, text);
    }
}

} // namespace vek

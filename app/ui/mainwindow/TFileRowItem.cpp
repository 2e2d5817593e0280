#include "app/ui/mainwindow/TFileRowItem.h"

namespace vek {

TFileRowItem::TFileRowItem(const QStringList& texts) : QTreeWidgetItem(texts)
{
    setFlags((flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    SetChecked(true);
}

void TFileRowItem::SetProgressText(const QString& text, const QString& detail)
{
    progressDetail_ = detail;
    setText(columnCount() - 1, text);
}

void TFileRowItem::SetFailMessage(const QString& text)
{
    failMessage_ = text;
    emitDataChanged();
}

void TFileRowItem::SetReadFailure(const QString& text)
{
    readFailure_ = text;
    emitDataChanged();
}

QVariant TFileRowItem::data(int column, int role) const
{
    if (role == Qt::ToolTipRole) {
        // Every column of the list, not only those the row has texts in: the hover shows it anywhere.
        if (!FailMessage().isEmpty()) {
            return FailMessage();
        }
        if (column == 0) {
            // the whole path, or the caption the column may have shortened
            return sourceNote_.isEmpty() ? text(0) : text(0) + QLatin1Char('\n') + sourceNote_;
        }
        if (column == columnCount() - 1 && !progressDetail_.isEmpty()) {
            return progressDetail_;
        }
        return {};
    }
    if (role == ShownNameRole) {
        if (column != 0 || IsTitle) {
            return {};
        }
        const QString path = text(0);
        return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    }
    return QTreeWidgetItem::data(column, role);
}

} // namespace vek

#include "app/ui/mainwindow/TFileList.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>
#include <memory>

#include "app/ui/mainwindow/TFileRowItem.h"

namespace vek {

namespace {

// A file row's Source column shows the file's name (the full path is its caption and its
// tooltip); a long name loses its middle, so that its extension stays in sight. The blanks
// that begin the texts of the other columns are not drawn: the columns have their margins.
class TShownNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = option->text.trimmed();
        const QVariant name = index.data(TFileRowItem::ShownNameRole);
        if (name.isValid()) {
            option->text = name.toString();
            option->textElideMode = Qt::ElideMiddle;
        }
    }
};

} // namespace

TFileList::TFileList(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("lvFiles"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setAlternatingRowColors(true); // the theme's stripe colour for odd rows
    setTextElideMode(Qt::ElideRight);
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
    setItemDelegate(new TShownNameDelegate(this)); // owned by the list
    // Narrower margins than the theme's headers elsewhere: six columns share the list's width.
    header()->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 3px 2px; }"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit popupRequested(viewport()->mapToGlobal(pos)); });
}

void TFileList::SetColumns(const QStringList& captions)
{
    setColumnCount(static_cast<int>(captions.size()));
    setHeaderLabels(captions);
    // Every column as wide as its header and its texts; Source takes what the list has left
    // (its names are shortened in the middle when that is too little, the tooltip has them).
    QHeaderView* h = header();
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 1; i < captions.size(); ++i) {
        h->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    }
}

void TFileList::SetUpFileColumns()
{
    SetColumns({QStringLiteral("Source"), QStringLiteral("Length"), QStringLiteral("Trimmed Length"),
                QStringLiteral("Destination File"), QStringLiteral("Progress")});
}

void TFileList::SetUpTitleColumns()
{
    SetColumns({QStringLiteral("Source"), QStringLiteral("Duration"), QStringLiteral("Trim Length"),
                QStringLiteral("Frame Size"), QStringLiteral("Video Format"), QStringLiteral("Progress")});
}

namespace {

QStringList LocalPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

} // namespace

void TFileList::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalPaths(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TFileList::dragMoveEvent(QDragMoveEvent* event)
{
    if (!LocalPaths(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TFileList::dropEvent(QDropEvent* event)
{
    const QStringList paths = LocalPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(paths);
}

TFileRowItem* TFileList::Row(int index) const
{
    return static_cast<TFileRowItem*>(topLevelItem(index)); // every row is a TFileRowItem
}

int TFileList::SelectedIndex() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.front());
}

void TFileList::SelectRow(int index)
{
    if (QTreeWidgetItem* item = topLevelItem(index)) {
        setCurrentItem(item);
        item->setSelected(true);
    } else {
        clearSelection();
    }
}

TFileRowItem* TFileList::AddRow(const QStringList& texts)
{
    auto row = std::make_unique<TFileRowItem>(texts);
    addTopLevelItem(row.get());
    return row.release(); // the list owns its rows
}

void TFileList::SetAllChecked(bool checked)
{
    for (int i = 0; i < RowCount(); ++i) {
        Row(i)->SetChecked(checked);
    }
}

void TFileList::CheckAll() { SetAllChecked(true); }
void TFileList::UncheckAll() { SetAllChecked(false); }

void TFileList::ReverseCheck()
{
    for (int i = 0; i < RowCount(); ++i) {
        Row(i)->SetChecked(!Row(i)->Checked());
    }
}

void TFileList::CheckSelected()
{
    if (const int i = SelectedIndex(); i >= 0) {
        Row(i)->SetChecked(true);
    }
}

void TFileList::UncheckSelected()
{
    if (const int i = SelectedIndex(); i >= 0) {
        Row(i)->SetChecked(false);
    }
}

bool TFileList::RemoveSelected()
{
    const int index = SelectedIndex();
    if (index < 0) {
        return false;
    }
    std::unique_ptr<QTreeWidgetItem> gone(takeTopLevelItem(index));
    gone.reset();
    SelectRow(std::min(index, RowCount() - 1));
    viewport()->update();
    return true;
}

void TFileList::ClearRows() { clear(); }

} // namespace vek

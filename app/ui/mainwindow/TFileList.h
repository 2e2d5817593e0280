#pragma once
// The main list lvFiles: one checked row per source, whole-row selection, the check
// commands, removing and clearing rows.
#include <QTreeWidget>

#include <vector>

namespace vek {

class TFileRowItem;

class TFileList : public QTreeWidget {
    Q_OBJECT
public:
    explicit TFileList(QWidget* parent);

    // The file columns: "Source", "Length", "Trimmed Length", "Destination File", "Progress".
    // Each is as wide as its header and texts; Source takes the rest of the list's width.
    void SetUpFileColumns();
    // The title columns: "Source", "Duration", "Trim Length", "Frame Size", "Video Format",
    // "Progress", sized the same way.
    void SetUpTitleColumns();

    int RowCount() const { return topLevelItemCount(); }
    TFileRowItem* Row(int index) const;
    // The selected row's index, -1 without one.
    int SelectedIndex() const;
    void SelectRow(int index);
    // Adds a checked row (caption first, then the other columns).
    TFileRowItem* AddRow(const QStringList& texts);

    void CheckAll();
    void UncheckAll();
    void ReverseCheck();
    // Check and Uncheck act on the selected row.
    void CheckSelected();
    void UncheckSelected();
    // Removes the selected row and selects the one that took its place (the new last row
    // when it was the last). False without a selected row.
    bool RemoveSelected();
    // Removes every row.
    void ClearRows();

signals:
    // Files or folders dropped onto the list, as local paths in the order given.
    void filesDropped(const QStringList& paths);
    // A right click on the list: its pop-up menu at that screen position.
    void popupRequested(const QPoint& globalPos);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetColumns(const QStringList& captions);
    void SetAllChecked(bool checked);
};

} // namespace vek

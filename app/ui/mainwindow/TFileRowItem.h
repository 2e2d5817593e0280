#pragma once
// One row of the main list: a check box, the caption and the other columns, and the row's
// record, which lives and dies with the row.
#include <QTreeWidgetItem>

#include "app/core/LvFilesRecord.h"

namespace vek {

class TFileRowItem : public QTreeWidgetItem {
public:
    // The column of a file row that names its output.
    static constexpr int DestinationColumn = 3;
    // The caption as shown: a file row's file name (its caption is the full path); nothing
    // for a title row, which shows its caption.
    static constexpr int ShownNameRole = Qt::UserRole + 1;

    // A checked row showing texts (caption first).
    explicit TFileRowItem(const QStringList& texts);

    bool Checked() const { return checkState(0) == Qt::Checked; }
    void SetChecked(bool checked) { setCheckState(0, checked ? Qt::Checked : Qt::Unchecked); }

    // The row's last column shows the conversion's progress, or how it ended; detail is that
    // column's tooltip (empty: none).
    void SetProgressText(const QString& text, const QString& detail = {});
    QString ProgressText() const { return text(columnCount() - 1); }
    const QString& ProgressDetail() const { return progressDetail_; }

    // Why the row's last conversion failed; shown when the pointer rests on the row. Empty
    // clears it, back to the read failure when there is one.
    void SetFailMessage(const QString& text);
    const QString& FailMessage() const { return failMessage_.isEmpty() ? readFailure_ : failMessage_; }

    // Why the row's source cannot be read at all (a title whose information is damaged); it
    // stays with the row.
    void SetReadFailure(const QString& text);
    bool Unreadable() const { return !readFailure_.isEmpty(); }

    // A note about how the row's source was read (a title read from a backup copy).
    void SetSourceNote(const QString& text) { sourceNote_ = text; }
    const QString& SourceNote() const { return sourceNote_; }

    // Tooltips: the failure anywhere on the row; otherwise the whole caption on the first
    // column (a file's full path, where only its name shows) with the source note, and the
    // progress detail on the last. And the ShownNameRole.
    QVariant data(int column, int role) const override;

    TlvFilesRecord Record;
    // A DVD title (Record.TitleIndex is its title index), not a file.
    bool IsTitle = false;

private:
    QString failMessage_;
    QString readFailure_;
    QString sourceNote_;
    QString progressDetail_;
};

} // namespace vek

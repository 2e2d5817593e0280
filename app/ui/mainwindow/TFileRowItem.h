#pragma once
// One row of the main list: a check box, the caption and the other columns, and the row's
// record, which lives and dies with the row.
#include <QTreeWidgetItem>

#include "app/core/LvFilesRecord.h"

namespace vek {

class TFileRowItem : public QTreeWidgetItem {
public:
    // A checked row showing texts (caption first).
    explicit TFileRowItem(const QStringList& texts);

    bool Checked() const { return checkState(0) == Qt::Checked; }
    void SetChecked(bool checked) { setCheckState(0, checked ? Qt::Checked : Qt::Unchecked); }

    // The row's last column shows the conversion's progress.
    void SetProgressText(const QString& text) { setText(columnCount() - 1, text); }
    QString ProgressText() const { return text(columnCount() - 1); }

    // Why the row's last conversion failed; shown when the pointer rests on the row. Empty
    // clears it.
    void SetFailMessage(const QString& text);
    const QString& FailMessage() const { return failMessage_; }

    TlvFilesRecord Record;
    // A DVD title (Record.TitleIndex is its title index), not a file.
    bool IsTitle = false;

private:
    QString failMessage_;
};

} // namespace vek

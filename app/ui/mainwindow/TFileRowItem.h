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

    TlvFilesRecord Record;
};

} // namespace vek

#pragma once
// The window's editing commands: Trim, Crop and "Video Effect & Water Mark" on the selected
// row, and the preferences. Each stops the window's preview first, hands the row's record
// to its dialog and writes the edited record back to the row after OK.
#include <QObject>

#include <optional>

#include "app/core/EditPreviewSource.h"
#include "app/core/LvFilesRecord.h"

namespace vek {

class TFileRowItem;
class TMainWindow;
class TPreferenceDialog;
class TTrimDialog;

class TEditCommands : public QObject {
    Q_OBJECT
public:
    // Connects the window's menu items; lives as the window's child.
    explicit TEditCommands(TMainWindow& window);

    void Trim1Click();
    void Crop1Click();
    void WaterMark1Click();
    void Options1Click();

    // The dialogs made once (nullptr before their first showing).
    TTrimDialog* TrimDialog() const { return trim_; }
    TPreferenceDialog* PreferenceDialog() const { return preference_; }

private:
    void StopPreview();
    // A row whose title cannot be read has nothing to edit: says why instead (true).
    bool RefusedUnreadable(int index);
    // What a dialog edits and plays for a row (nullptr: no row).
    static std::optional<TlvFilesRecord> RecordOf(const TFileRowItem* row);
    TEditSource SourceOf(const TFileRowItem* row) const;

    TMainWindow& window_;
    TTrimDialog* trim_ = nullptr;
    TPreferenceDialog* preference_ = nullptr;
};

} // namespace vek

#pragma once
// The window's editing commands: Trim, Crop and "Video Effect & Water Mark" on the selected
// row, and the preferences. Each stops the window's preview first.
#include <QObject>

namespace vek {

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

    TMainWindow& window_;
    TTrimDialog* trim_ = nullptr;
    TPreferenceDialog* preference_ = nullptr;
};

} // namespace vek

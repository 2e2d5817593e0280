#pragma once
// The profile settings dialog ("Settings"): the profile drop-down and the profile's video
// and audio parameters. Each showing rebuilds the drop-down from the settings file and
// loads the stored choices; nothing is written before OK.
#include <QDialog>

#include <string>

#include "app/core/GlobalObject.h"

class QPushButton;

namespace vek {

class TParameterPanel;
class TProfileDropDown;

class TProfileSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // global: where the settings file and the format file are (their paths are copied).
    // Show it with exec(). OK writes the shown profile's parameters, the drop-down's collapse
    // flags and "FormatName"/"FormatCode", and returns QDialog::Accepted: the main window then
    // rebuilds its own drop-down (TProfileDropDown::Build) and reloads its panel. Save the
    // main window's collapse flags before exec(), so this dialog's list opens the same way.
    explicit TProfileSettingsDialog(const TGlobalObject& global, QWidget* parent = nullptr);

    TProfileDropDown* DropDown() const { return dropDown_; }
    TParameterPanel* Panel() const { return panel_; }
    QPushButton* DefaultButton() const { return btnDefault_; }
    QPushButton* OkButton() const { return btnOk_; }
    QPushButton* CancelButton() const { return btnCancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOkClick();
    void btnDefaultClick();

    std::string settingsPath_;
    TProfileDropDown* dropDown_;
    TParameterPanel* panel_;
    QPushButton* btnDefault_;
    QPushButton* btnOk_;
    QPushButton* btnCancel_;
};

} // namespace vek

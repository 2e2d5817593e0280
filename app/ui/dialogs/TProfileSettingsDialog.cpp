/*
 * Builds the "Settings" dialog: a row holding the profile drop-down, the parameter panel below it
 * and a button row. The drop-down's profileChanged signal feeds the panel's LoadProfile, so
 * picking a profile, or the rebuild at each non-spontaneous show, refills the panel. OK commits
 * the panel under the selected name, saves the drop-down's collapse flags and stores the name and
 * code; Default resets only the panel, and Cancel rejects.
 */
#include "app/ui/dialogs/TProfileSettingsDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include "app/ui/widgets/TParameterPanel.h"
#include "app/ui/widgets/TProfileDropDown.h"

namespace vek {

TProfileSettingsDialog::TProfileSettingsDialog(const TGlobalObject& global, QWidget* parent)
    : QDialog(parent), settingsPath_(global.SettingsIniPath())
{
    setObjectName("frmSettings");
    setWindowTitle(QStringLiteral("Settings"));
    resize(475, 370);

    // make_unique followed by release hands each widget to its Qt parent, the dialog, which
    // deletes it; the raw pointer members own nothing.
    dropDown_ = std::make_unique<TProfileDropDown>(global, pdSettingsDialog, this).release();
    panel_ = std::make_unique<TParameterPanel>(global, pmWriteOnOk, this).release();
    btnDefault_ = std::make_unique<QPushButton>(QStringLiteral("&Default"), this).release();
    btnDefault_->setObjectName("btnDefault");
    btnOk_ = std::make_unique<QPushButton>(QStringLiteral("&Ok"), this).release();
    btnOk_->setObjectName("btnOk");
    btnOk_->setDefault(true);
    btnCancel_ = std::make_unique<QPushButton>(QStringLiteral("&Cancel"), this).release();
    btnCancel_->setObjectName("btnCancel");

    auto format = std::make_unique<QHBoxLayout>();
    auto label = std::make_unique<QLabel>(QStringLiteral("Output Format:"), this);
    label->setBuddy(dropDown_);
    format->addWidget(label.release());
    format->addWidget(dropDown_, 1);

    auto buttons = std::make_unique<QHBoxLayout>();
    buttons->addWidget(btnDefault_);
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);

    auto layout = std::make_unique<QVBoxLayout>();
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(format.release());
    layout->addWidget(panel_, 1);
    layout->addLayout(buttons.release());
    setLayout(layout.release());

    connect(dropDown_, &TProfileDropDown::profileChanged, panel_, &TParameterPanel::LoadProfile);
    connect(btnOk_, &QPushButton::clicked, this, &TProfileSettingsDialog::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDefault_, &QPushButton::clicked, this, &TProfileSettingsDialog::btnDefaultClick);
}

void TProfileSettingsDialog::showEvent(QShowEvent* event)
{
    // Spontaneous shows, such as restoring the window from the taskbar, skip the rebuild and keep
    // the user's unsaved edits.
    if (!event->spontaneous()) {
        // Every showing starts from the settings file: the drop-down's build loads the panel.
        dropDown_->Build();
    }
    QDialog::showEvent(event);
}

void TProfileSettingsDialog::btnDefaultClick() { panel_->Default(); }

void TProfileSettingsDialog::btnOkClick()
{
    // The panel commits under the selected name before that name is stored as the current format.
    panel_->Commit(dropDown_->SelectedName().toStdString());
    dropDown_->SaveCollapseStates();
    TAppSettings settings(settingsPath_);
    settings.SetFormatName(dropDown_->SelectedName().toStdString());
    // The code is stored as decimal text.
    settings.SetFormatCode(std::to_string(dropDown_->SelectedCode()));
    accept();
}

} // namespace vek

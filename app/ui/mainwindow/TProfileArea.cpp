/*
 * Builds the lower group box as a format row (label, drop-down and "Default") stacked above the
 * parameter panel. Choosing a profile loads it into the panel and then emits profileShown;
 * "Default" calls the panel's Default. Both handlers run wrapped by Guarded.
 */
#include "app/ui/mainwindow/TProfileArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/start/ErrorGuard.h"
#include "app/ui/widgets/TParameterPanel.h"
#include "app/ui/widgets/TProfileBox.h"
#include "app/ui/widgets/TProfileDropDown.h"

namespace vek {

TProfileArea::TProfileArea(const TGlobalObject& global, QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("suiGroupBox2"));
    lblOutputFormat_ = new QLabel(QStringLiteral("Output Format:"), this);
    lblOutputFormat_->setObjectName(QStringLiteral("lblOutputFormat"));
    dropDown_ = new TProfileDropDown(global, pdMainWindow, this);
    // The label's buddy is the drop-down's inner Box(), not the drop-down widget itself.
    lblOutputFormat_->setBuddy(dropDown_->Box());
    btnDefault_ = new QPushButton(QStringLiteral("Default"), this);
    btnDefault_->setObjectName(QStringLiteral("btnDefault"));
    panel_ = new TParameterPanel(global, pmWriteAtOnce, this);

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(lblOutputFormat_);
    // Stretch 1 gives the drop-down all the row's spare width, while the label and button keep
    // their natural sizes.
    formatRow->addWidget(dropDown_, 1);
    formatRow->addSpacing(8);
    formatRow->addWidget(btnDefault_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(formatRow);
    layout->addWidget(panel_);

    connect(dropDown_, &TProfileDropDown::profileChanged, this, [this](int code) {
        Guarded([this, code] {
            // The panel is loaded before the signal goes out, so anything listening to
            // profileShown finds the panel already holding that profile.
            panel_->LoadProfile(code);
            emit profileShown(code, dropDown_->SelectedName());
        })();
    });
    // The panel is the connection's context, so the connection ends when the panel is destroyed.
    connect(btnDefault_, &QPushButton::clicked, panel_, Guarded(panel_, &TParameterPanel::Default));
}

} // namespace vek

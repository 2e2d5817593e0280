#include "app/ui/mainwindow/TProfileArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vek {

TProfileArea::TProfileArea(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("suiGroupBox2"));
    lblOutputFormat_ = new QLabel(QStringLiteral("Output Format:"), this);
    lblOutputFormat_->setObjectName(QStringLiteral("lblOutputFormat"));
    formatRow_ = new QHBoxLayout;
    formatRow_->addWidget(lblOutputFormat_);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(6, 4, 6, 4);
    layout_->setSpacing(4);
    layout_->addLayout(formatRow_);
    layout_->addStretch(1);
}

void TProfileArea::SetDropDown(QWidget* dropDown)
{
    dropDown->setParent(this);
    formatRow_->addWidget(dropDown, 1);
}

void TProfileArea::SetParameterPanel(QWidget* panel)
{
    panel->setParent(this);
    layout_->insertWidget(1, panel, 1);
}

} // namespace vek

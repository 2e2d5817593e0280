#include "app/ui/mainwindow/TDvdTitlePanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vek {

namespace {

QToolButton* ArrowButton(const char* name, Qt::ArrowType arrow, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setFixedSize(16, 10);
    return button;
}

QLineEdit* ChapterBox(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(36);
    return box;
}

// A chapter box with its up and down arrows stacked to its right.
QHBoxLayout* Spin(QLineEdit* box, QToolButton* up, QToolButton* down)
{
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    auto* row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(box);
    row->addLayout(arrows);
    return row;
}

} // namespace

TDvdTitlePanel::TDvdTitlePanel(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("suiGroupBox3"));
    cmbAudioLanguage_ = new QComboBox(this);
    cmbAudioLanguage_->setObjectName(QStringLiteral("cmbAudioLanguage"));
    cmbSubtitle_ = new QComboBox(this);
    cmbSubtitle_->setObjectName(QStringLiteral("cmbSubtitle"));
    for (QComboBox* box : {cmbAudioLanguage_, cmbSubtitle_}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
    }
    edtFrom_ = ChapterBox("edtFrom", this);
    edtTo_ = ChapterBox("edtTo", this);
    btnUp_ = ArrowButton("btnUp", Qt::UpArrow, this);
    btnDown_ = ArrowButton("btnDown", Qt::DownArrow, this);
    btnUp1_ = ArrowButton("btnUp1", Qt::UpArrow, this);
    btnDown1_ = ArrowButton("btnDown1", Qt::DownArrow, this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("Audio:"), this), 0, 0);
    grid->addWidget(cmbAudioLanguage_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Subtitle:"), this), 0, 2);
    grid->addWidget(cmbSubtitle_, 0, 3);
    auto* chapters = new QHBoxLayout;
    chapters->addWidget(new QLabel(QStringLiteral("Rip Chapter from: "), this));
    chapters->addLayout(Spin(edtFrom_, btnUp_, btnDown_));
    chapters->addSpacing(6);
    chapters->addWidget(new QLabel(QStringLiteral("to"), this));
    chapters->addLayout(Spin(edtTo_, btnUp1_, btnDown1_));
    chapters->addStretch(1);
    grid->addLayout(chapters, 1, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

} // namespace vek

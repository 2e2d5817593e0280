/*
 * Builds the About box once in the constructor and fills in its texts on every show, from the
 * product data of the TGlobalObject it refers to. That object is held only by reference, so it
 * must outlive the dialog. The OK button accepts the dialog.
 */
#include "app/ui/dialogs/TAboutDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/GlobalObject.h"
#include "app/ui/skin/ProgramPictures.h"

namespace vek {

TAboutDialog::TAboutDialog(const TGlobalObject& global, QWidget* parent) : QDialog(parent), global_(global)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    img1_ = new QLabel(this);
    img1_->setObjectName(QStringLiteral("img1"));
    img1_->setPixmap(ProgramIcon().pixmap(QSize(64, 64)));
    img1_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    lblAppNameVer_ = new QLabel(this);
    lblAppNameVer_->setObjectName(QStringLiteral("lblAppNameVer"));
    QFont bold = lblAppNameVer_->font();
    bold.setBold(true);
    lblAppNameVer_->setFont(bold);
    lblWebSite_ = new QLabel(this);
    lblWebSite_->setObjectName(QStringLiteral("lblWebSite"));
    lblWebSite_->setTextFormat(Qt::RichText);
    lblWebSite_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    lblWebSite_->setOpenExternalLinks(true); // the desktop's default handler
    btn1_ = new QPushButton(QStringLiteral("&Ok"), this);
    btn1_->setObjectName(QStringLiteral("btn1"));
    btn1_->setDefault(true);
    connect(btn1_, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(lblAppNameVer_);
    text->addWidget(lblWebSite_);
    text->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(img1_);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1_);
    // The outer layout on the dialog takes ownership of the inner layouts, which were made without
    // a parent.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
}

void TAboutDialog::showEvent(QShowEvent* event)
{
    // The size is set on every show, so a size the user dragged to is not kept for the next
    // showing.
    resize(330, 177);
    // The name and version are joined exactly as given, with nothing placed between them.
    lblAppNameVer_->setText(QString::fromStdString(global_.ProductName() + global_.VersionText()));
    const QString url = QString::fromStdString(global_.WebSiteUrl());
    // The address is HTML-escaped once and used as both the link target and its visible text, so
    // characters such as & or < cannot break the markup.
    lblWebSite_->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toHtmlEscaped()));
    setWindowTitle(QStringLiteral("About"));
    QDialog::showEvent(event);
}

} // namespace vek

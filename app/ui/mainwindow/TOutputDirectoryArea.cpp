/*
 * Builds the output folder row and ties its read-only box to the OutPutDir setting.
 * ShowOutputFolder loads the setting into the box, and every later change of the box's text is
 * written back, whether the change comes from that load or from Browse. Browse asks
 * TDirectoryPicker for a new folder, passing the mount table given at construction. Open hands the
 * stored folder to the desktop's file browser.
 */
#include "app/ui/mainwindow/TOutputDirectoryArea.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include "app/ui/bridge/DesktopOpener.h"
#include "app/ui/dialogs/TDirectoryPicker.h"
#include "app/ui/mainwindow/WindowSettings.h"
#include "app/ui/skin/ProgramPictures.h"
#include "app/ui/start/ErrorGuard.h"

namespace vek {

TOutputDirectoryArea::TOutputDirectoryArea(QWidget* parent, std::string mountsFile)
    : QWidget(parent), mountsFile_(std::move(mountsFile))
{
    edDirectory_ = new QLineEdit(this);
    edDirectory_->setObjectName(QStringLiteral("edDirectory"));
    edDirectory_->setReadOnly(true);
    btnBrows_ = new QPushButton(QStringLiteral("Browse..."), this);
    btnBrows_->setObjectName(QStringLiteral("btnBrows"));
    btnOpen_ = new QPushButton(QStringLiteral("Open"), this);
    btnOpen_->setObjectName(QStringLiteral("btnOpen"));
    btnOpen_->setIcon(ToolIcon(QStringLiteral("open-folder")));
    // The ampersand makes Alt+S the button's shortcut; the larger icon, minimum width and bold
    // font set it apart from the buttons beside it.
    btnStartBelow_ = new QPushButton(QStringLiteral("&Start"), this);
    btnStartBelow_->setObjectName(QStringLiteral("btnStartBelow"));
    btnStartBelow_->setIcon(ToolIcon(QStringLiteral("start")));
    btnStartBelow_->setIconSize(QSize(22, 22));
    btnStartBelow_->setMinimumWidth(96);
    QFont bold = btnStartBelow_->font();
    bold.setBold(true);
    btnStartBelow_->setFont(bold);

    auto* label = new QLabel(QStringLiteral("Output Directory:"), this);
    label->setBuddy(edDirectory_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    // Stretch 1 gives the box all the spare width, so the buttons keep their size as the window
    // widens.
    row->addWidget(edDirectory_, 1);
    row->addWidget(btnBrows_);
    row->addWidget(btnOpen_);
    row->addSpacing(12);
    row->addWidget(btnStartBelow_);

    connect(edDirectory_, &QLineEdit::textChanged, this, [](const QString& text) {
        // Because setText fires textChanged, the load in ShowOutputFolder also writes the same
        // value straight back to the setting.
        Guarded([folder = text.toStdString()] { WindowSettings().SetOutPutDir(folder); })();
    });
    connect(btnBrows_, &QPushButton::clicked, this, Guarded(this, &TOutputDirectoryArea::btnBrowsClick));
    connect(btnOpen_, &QPushButton::clicked, this, Guarded(this, &TOutputDirectoryArea::btnOpenClick));
}

void TOutputDirectoryArea::ShowOutputFolder()
{
    edDirectory_->setText(QString::fromStdString(WindowSettings().OutPutDir()));
}

void TOutputDirectoryArea::btnBrowsClick()
{
    const QString chosen = TDirectoryPicker::Execute(window(), edDirectory_->text(), mountsFile_);
    // An empty result, or the folder the box already shows, leaves both the setting and the box
    // unchanged.
    if (!chosen.isEmpty() && chosen != edDirectory_->text()) {
        WindowSettings().SetOutPutDir(chosen.toStdString());
        edDirectory_->setText(chosen);
    }
}

void TOutputDirectoryArea::btnOpenClick()
{
    const std::string folder = WindowSettings().OutPutDir();
    // The length test reads the box, but the folder opened comes from the setting, so a box with
    // two characters or fewer opens nothing.
    if (edDirectory_->text().size() > 2) {
        OpenOnDesktop(this, QUrl::fromLocalFile(QString::fromStdString(folder)));
    }
}

} // namespace vek

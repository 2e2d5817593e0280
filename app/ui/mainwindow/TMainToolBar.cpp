/*
 * Builds the fixed tool bar, whose buttons are all created through Button: it names each one, sets
 * its caption and its ToolIcon glyph by role, and adds it visible or hidden. Add DVD and Edit show
 * the menus passed in as soon as they are pressed. The bar cannot be moved, floated or
 * right-clicked.
 */
#include "app/ui/mainwindow/TMainToolBar.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "app/ui/skin/ProgramPictures.h"

namespace vek {

TMainToolBar::TMainToolBar(QWidget* parent, QMenu* addDvdMenu, QMenu* editMenu) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBar"));
    setWindowTitle(QStringLiteral("Tool bar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(24, 24));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Without this, right-clicking the bar would show Qt's menu for hiding tool bars.
    setContextMenuPolicy(Qt::PreventContextMenu);

    BtnAddDVD = Button("BtnAddDVD", "&Add DVD", "add-dvd", true);
    BtnAddDVD->setMenu(addDvdMenu);
    // InstantPopup shows the menu on press, so the button has no separate click action.
    BtnAddDVD->setPopupMode(QToolButton::InstantPopup);
    btnClear = Button("btnClear", "&Clear", "clear", true);
    BtnEdit = Button("BtnEdit", "&Edit", "edit", true);
    BtnEdit->setMenu(editMenu);
    BtnEdit->setPopupMode(QToolButton::InstantPopup);
    btnDVDStart = Button("btnDVDStart", "&Start", "start", true);
    btnExit = Button("btnExit", "&Exit", "exit", true);
    btnAdd = Button("btnAdd", "&Add", "add-file", false);
    // Remove shares the "clear" glyph with Clear, and Settings shares "edit" with Edit.
    btnRemove = Button("btnRemove", "&Remove", "clear", false);
    btnSettings = Button("btnSettings", "&Settings", "edit", false);
    btnStart = Button("btnStart", "&Start", "start", false);
    btnStop = Button("btnStop", "Stop", "stop", false);
    btnPause = Button("btnPause", "Pause", "pause", false);
    btnResume = Button("btnResume", "Resume", "play", false);
}

// The bar is the button's parent and owns it; the returned pointer is kept only so that it can be
// connected.
QToolButton* TMainToolBar::Button(const char* name, const char* caption, const char* role, bool visible)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(QString::fromUtf8(caption));
    button->setIcon(ToolIcon(QLatin1String(role)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    addWidget(button)->setVisible(visible); // the bar hides a widget through its action
    return button;
}

} // namespace vek

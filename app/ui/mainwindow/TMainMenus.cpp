/*
 * Builds the window's menu bar (File, Edit, Tools, Help), the list's pop-up menu and the Add DVD
 * menu from actions whose object names match the member names that hold them, so the window can
 * connect each one. The two helpers below create an item or a top-level menu and name it. The Edit
 * menu and the pop-up menu each call rowSelected_ again every time they open, so their enabled
 * state follows the list at that moment rather than at construction.
 */
#include "app/ui/mainwindow/TMainMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/ui/mainwindow/TSkinMenu.h"

namespace vek {

namespace {

// A '&' in caption marks the next letter as the mnemonic, and "&&" shows one literal ampersand, as
// in "&Video Effect && Water Mark".
QAction* Item(QMenu* menu, const char* name, const char* caption)
{
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QLatin1String(name));
    return item;
}

QMenu* Menu(QMenuBar* bar, const char* name, const char* caption)
{
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QLatin1String(name));
    return menu;
}

// Callers pass one rowSelected_ result for the whole group, so every item in it ends up with the
// same state.
void Enable(std::initializer_list<QAction*> items, bool enable)
{
    for (QAction* item : items) {
        item->setEnabled(enable);
    }
}

} // namespace

// The object and every menu it creates are parented to the window, so the window owns them.
// rowSelected is moved in and is not called here, only when a menu opens.
TMainMenus::TMainMenus(QMainWindow* window, std::function<bool()> rowSelected)
    : QObject(window), rowSelected_(std::move(rowSelected))
{
    QMenuBar* bar = window->menuBar();
    File1 = Menu(bar, "File1", "&File");
    Edit1 = Item(File1, "Edit1", "&Add");
    Remove1 = Item(File1, "Remove1", "&Remove");
    Clear1 = Item(File1, "Clear1", "&Clear");
    Start1 = Item(File1, "Start1", "&Start");
    File1->addSeparator();
    Settings1 = Item(File1, "Settings1", "Se&ttings");
    Settings1->setVisible(false);
    Exit2 = Item(File1, "Exit2", "&Exit");

    Edit2 = Menu(bar, "Edit2", "&Edit");
    Crop1 = Item(Edit2, "Crop1", "&Crop");
    Trim1 = Item(Edit2, "Trim1", "&Trim");
    WaterMark1 = Item(Edit2, "WaterMark1", "&Video Effect && Water Mark");
    Edit2->addSeparator();
    CheckAll1 = Item(Edit2, "CheckAll1", "&Check All");
    UncheckAll1 = Item(Edit2, "UncheckAll1", "&Uncheck All");
    ReserveCheck1 = Item(Edit2, "ReserveCheck1", "&Reverse Check");
    Edit2->addSeparator();
    Check1 = Item(Edit2, "Check1", "C&heck");
    Uncheck1 = Item(Edit2, "Uncheck1", "U&ncheck");

    Tools1 = Menu(bar, "Tools1", "&Tools");
    Options1 = Item(Tools1, "Options1", "&Preference");
    Skin = new TSkinMenu(Tools1, window);
    Tools1->addSeparator();
    Log1 = Item(Tools1, "Log1", "&Log");

    Help1 = Menu(bar, "Help1", "&Help");
    Help2 = Item(Help1, "Help2", "&Help");
    Help1->addSeparator();
    WebSite1 = Item(Help1, "WebSite1", "&Web Site");
    SupportandContact1 = Item(Help1, "SupportandContact1", "&Support and Contact");
    About = Item(Help1, "About", "&About");

    suiPopupMenu1 = new QMenu(window);
    suiPopupMenu1->setObjectName(QStringLiteral("suiPopupMenu1"));
    Crop2 = Item(suiPopupMenu1, "Crop2", "&Crop");
    Trim2 = Item(suiPopupMenu1, "Trim2", "&Trim");
    WaterMark2 = Item(suiPopupMenu1, "WaterMark2", "&Video Effect && Water Mark");
    suiPopupMenu1->addSeparator();
    AddFiles1 = Item(suiPopupMenu1, "AddFiles1", "Add");
    Remove2 = Item(suiPopupMenu1, "Remove2", "Remove");
    // A hidden item still exists and can be connected; Remove2 is still listed in
    // PopupMenuOpening.
    Remove2->setVisible(false);
    Clear2 = Item(suiPopupMenu1, "Clear2", "Clear");
    Start2 = Item(suiPopupMenu1, "Start2", "Start");
    // Shown: the file information window has no other way in.
    Infomation1 = Item(suiPopupMenu1, "Infomation1", "Video Information");
    FailMessage1 = Item(suiPopupMenu1, "FailMessage1", "Why Did It &Fail?");
    FailMessage1->setVisible(false);

    suiPopupMenuAddDVD = new QMenu(window);
    suiPopupMenuAddDVD->setObjectName(QStringLiteral("suiPopupMenuAddDVD"));
    // The drive submenu is left empty here; TListSources::ListDrives fills it with the drive
    // items.
    AddDVDDriver1 = suiPopupMenuAddDVD->addMenu(QStringLiteral("Add DVD Drive"));
    AddDVDDriver1->setObjectName(QStringLiteral("AddDVDDriver1"));
    AddIFOFiles1 = Item(suiPopupMenuAddDVD, "AddIFOFiles1", "Add IFO Files");
    AddIFOFiles1->setVisible(false);

    // aboutToShow fires just before each opening, so the check runs every time the menu is opened.
    connect(Edit2, &QMenu::aboutToShow, this, &TMainMenus::EditMenuOpening);
    connect(suiPopupMenu1, &QMenu::aboutToShow, this, &TMainMenus::PopupMenuOpening);
}

void TMainMenus::EditMenuOpening()
{
    // Check All and Uncheck All also need a selected row, not only rows in the list.
    Enable({Crop1, Trim1, WaterMark1, CheckAll1, UncheckAll1, ReserveCheck1, Check1, Uncheck1}, rowSelected_());
}

void TMainMenus::PopupMenuOpening()
{
    // AddFiles1 and FailMessage1 are not in the group, so Add stays enabled on an empty list; the
    // window sets FailMessage1's visibility in its own aboutToShow handler.
    Enable({Crop2, Trim2, WaterMark2, Infomation1, Remove2, Clear2, Start2}, rowSelected_());
}

} // namespace vek

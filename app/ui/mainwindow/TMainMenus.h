#pragma once
// The main menu, the list's pop-up menu and the Add DVD menu, with their items named after
// the window's components. Opening the Edit menu or the pop-up menu enables its items only
// when the list has a selected row.
#include <QObject>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;

namespace vek {

class TSkinMenu;

class TMainMenus : public QObject {
    Q_OBJECT
public:
    // rowSelected: whether the list has rows and one of them is selected.
    TMainMenus(QMainWindow* window, std::function<bool()> rowSelected);

    // What opening the Edit menu and the pop-up menu do.
    void EditMenuOpening();
    void PopupMenuOpening();

    // "&File"
    QMenu* File1 = nullptr;
    QAction* Edit1 = nullptr; // "&Add"
    QAction* Remove1 = nullptr;
    QAction* Clear1 = nullptr;
    QAction* Start1 = nullptr;
    QAction* Settings1 = nullptr; // hidden
    QAction* Exit2 = nullptr;
    // "&Edit"
    QMenu* Edit2 = nullptr;
    QAction* Crop1 = nullptr;
    QAction* Trim1 = nullptr;
    QAction* WaterMark1 = nullptr;
    QAction* CheckAll1 = nullptr;
    QAction* UncheckAll1 = nullptr;
    QAction* ReserveCheck1 = nullptr;
    QAction* Check1 = nullptr;
    QAction* Uncheck1 = nullptr;
    // "&Tools"
    QMenu* Tools1 = nullptr;
    QAction* Options1 = nullptr;
    TSkinMenu* Skin = nullptr;
    QAction* Log1 = nullptr; // the session's log
    // "&Help"
    QMenu* Help1 = nullptr;
    QAction* Help2 = nullptr;
    QAction* WebSite1 = nullptr;
    QAction* SupportandContact1 = nullptr;
    QAction* About = nullptr;
    // The list's pop-up menu.
    QMenu* suiPopupMenu1 = nullptr;
    QAction* Crop2 = nullptr;
    QAction* Trim2 = nullptr;
    QAction* WaterMark2 = nullptr;
    QAction* AddFiles1 = nullptr;
    QAction* Remove2 = nullptr; // hidden
    QAction* Clear2 = nullptr;
    QAction* Start2 = nullptr;
    QAction* Infomation1 = nullptr;
    // Why the selected row's conversion failed; shown only for such a row.
    QAction* FailMessage1 = nullptr;
    // The Add DVD menu: one item per optical drive under "Add DVD Drive".
    QMenu* suiPopupMenuAddDVD = nullptr;
    QMenu* AddDVDDriver1 = nullptr;
    QAction* AddIFOFiles1 = nullptr; // hidden

private:
    std::function<bool()> rowSelected_;
};

} // namespace vek

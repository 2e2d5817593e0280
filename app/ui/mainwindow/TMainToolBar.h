#pragma once
// The tool bar: flat buttons with glyphs from the desktop's icon theme (drawn ones where the
// theme has none). The hidden buttons stay part of the window; their commands are reached
// through the menus.
#include <QToolBar>

class QMenu;
class QToolButton;

namespace vek {

class TMainToolBar : public QToolBar {
    Q_OBJECT
public:
    // addDvdMenu opens below "&Add DVD", editMenu below "&Edit".
    TMainToolBar(QWidget* parent, QMenu* addDvdMenu, QMenu* editMenu);

    QToolButton* BtnAddDVD = nullptr;
    QToolButton* btnClear = nullptr;
    QToolButton* BtnEdit = nullptr;
    QToolButton* btnDVDStart = nullptr;
    QToolButton* btnExit = nullptr;
    // Hidden.
    QToolButton* btnAdd = nullptr;
    QToolButton* btnRemove = nullptr;
    QToolButton* btnSettings = nullptr;
    QToolButton* btnStart = nullptr;
    QToolButton* btnStop = nullptr;
    QToolButton* btnPause = nullptr;
    QToolButton* btnResume = nullptr;

private:
    QToolButton* Button(const char* name, const char* caption, const char* role, bool visible);
};

} // namespace vek

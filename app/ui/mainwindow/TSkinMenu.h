#pragma once
// The "&Skin" menu: one checkable item per theme. Opening it checks the theme in use (the one
// window creation applied from "skinIndex", or the last one chosen). Choosing another item
// switches the theme and writes "skinIndex"; choosing the checked one does nothing.
#include <QObject>
#include <QVector>

class QAction;
class QMenu;
class QWidget;

namespace vek {

class TSkinMenu : public QObject {
    Q_OBJECT
public:
    // Adds the menu to parentMenu; window is the one repainted after a switch.
    TSkinMenu(QMenu* parentMenu, QWidget* window);

    QMenu* Skin1() const { return menu_; }
    // Skin11 ... Skin71, in theme order.
    QAction* Item(int position) const { return items_.value(position); }
    int CheckedPosition() const { return checked_; }

    // What opening the menu does.
    void Opening();
    // What choosing the item at position does.
    void Choose(int position);

private:
    void CheckOnly(int position);

    QMenu* menu_ = nullptr;
    QWidget* window_ = nullptr;
    QVector<QAction*> items_;
    int checked_ = -1;
};

} // namespace vek

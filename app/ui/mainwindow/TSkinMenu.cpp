/*
 * Builds the "&Skin" submenu with one checkable action per name from TThemeManager::Names(). Each
 * action's trigger calls Choose with its index, and the menu's aboutToShow calls Opening, which
 * re-checks whatever TThemeManager reports as current. checked_ is the position that CheckOnly
 * last checked, and Choose compares against it.
 */
#include "app/ui/mainwindow/TSkinMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "app/ui/mainwindow/WindowSettings.h"
#include "app/ui/skin/ThemeManager.h"
#include "app/ui/start/ErrorGuard.h"

namespace vek {

TSkinMenu::TSkinMenu(QMenu* parentMenu, QWidget* window) : QObject(parentMenu), window_(window)
{
    menu_ = parentMenu->addMenu(QStringLiteral("&Skin"));
    menu_->setObjectName(QStringLiteral("Skin1"));
    const QStringList names = TThemeManager::Names();
    for (int i = 0; i < names.size(); ++i) {
        QAction* item = menu_->addAction(names[i]);
        // The object name is "Skin", then the index plus one, then "1": i = 0 gives "Skin11" and i
        // = 6 gives "Skin71".
        item->setObjectName(QStringLiteral("Skin%1").arg(i + 1) + QLatin1Char('1'));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, Guarded([this, i] { Choose(i); }));
        items_.push_back(item);
    }
    connect(menu_, &QMenu::aboutToShow, this, Guarded(this, &TSkinMenu::Opening));
}

void TSkinMenu::CheckOnly(int position)
{
    // At most one item stays checked; a position outside the list, such as -1, leaves none
    // checked.
    for (int i = 0; i < items_.size(); ++i) {
        items_[i]->setChecked(i == position);
    }
    checked_ = position;
}

void TSkinMenu::Opening() { CheckOnly(TThemeManager::Current()); }

void TSkinMenu::Choose(int position)
{
    if (position == checked_) {
        // Qt toggles a checkable action before emitting triggered, so the item is checked again
        // here.
        CheckOnly(position); // a click on the checked item unchecked it
        return;
    }
    // The window is not drawn half in the old theme and half in the new one.
    window_->setUpdatesEnabled(false);
    TThemeManager::Apply(position);
    CheckOnly(position);
    window_->setUpdatesEnabled(true);
    window_->update();
    // The choice is saved only after the theme is applied. WindowSettings throws outside the
    // global object's life.
    WindowSettings().SetSkinIndex(position);
}

} // namespace vek

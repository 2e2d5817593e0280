#pragma once
// The window the profile list opens in: a frameless pop-up holding the list view inside a
// one-pixel frame. A press outside closes it; a press on one of the drop-down's own
// toggling widgets (the box, the arrow button) closes it without reaching that widget, so
// the press toggles the list instead of reopening it.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "app/core/catalogue/ProfileCatalogue.h"

namespace vek {

class TProfileListView;

class TProfileListPopup : public QWidget {
    Q_OBJECT
public:
    // rows and edition as for the view; parent: the drop-down, which owns the pop-up.
    TProfileListPopup(TProfileList& rows, TEdition edition, QWidget* parent);

    TProfileListView* View() const { return view_; }
    void SetToggleWidgets(const QList<QWidget*>& widgets);

signals:
    void hidden();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TProfileListView* view_;
    QList<QPointer<QWidget>> toggleWidgets_;
};

} // namespace vek

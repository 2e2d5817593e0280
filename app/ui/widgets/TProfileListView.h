#pragma once
// The owner-drawn list of the profile drop-down: 20-pixel rows painted from the drop-down's
// row model, scrolled by a vertical bar. The mouse and the keys act on the model as the
// drop-down's rows do (a press left of the glyph column opens or closes a category, a press
// on a profile chooses it, hovering makes a row current); the keys add what a list needs:
// Up, Down, Home, End and the page keys move the current row, Right or "+" opens the
// current category, Left or "-" closes it (on a profile row Left goes to its header), Enter
// or Space opens or closes a header and chooses a profile, Escape closes the list.
#include <QAbstractScrollArea>

#include "app/core/catalogue/ProfileCatalogue.h"

namespace vek {

class TProfileListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // rows: the drop-down's model, which outlives the view; edition: whose category icons.
    TProfileListView(TProfileList& rows, TEdition edition, QWidget* parent = nullptr);

    // The row under viewport position y; -1 below the last row.
    int RowAt(int y) const;
    // Row p's rectangle in viewport coordinates.
    QRect RowRect(int p) const;
    // After the rows changed: the scroll range follows and the list repaints.
    void RowsChanged();
    void EnsureVisible(int p);

signals:
    // A profile row was chosen; the model's list is hidden by then.
    void profileChosen();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void MoveCurrent(int p);
    void AfterMouseDown(int x, int p);
    int VisibleRows() const;

    TProfileList& rows_;
    TEdition edition_;
};

} // namespace vek

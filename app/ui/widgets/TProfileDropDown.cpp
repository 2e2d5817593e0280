/*
 * Builds the profile drop-down from a TProfileBox, an arrow button joined to it, and a
 * TProfileListPopup that shows the TProfileList rows, and routes their events. Clicks and keys on
 * the box or the arrow go through Toggle or ShowList. ShowList switches the rows' drop-down state
 * on, places the popup under the box (or above it) and gives its view the focus. A chosen row
 * emits profileChanged, and in the main window it first writes FormatName and FormatCode. Build
 * reloads the selection and the rows from the settings file, and the rows' box-text callback keeps
 * the box text in step with them.
 */
#include "app/ui/widgets/TProfileDropDown.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QScreen>
#include <QToolButton>

#include <memory>

#include "app/ui/widgets/TProfileBox.h"
#include "app/ui/widgets/TProfileListPopup.h"
#include "app/ui/widgets/TProfileListView.h"
#include "platform/Text.h"

namespace vek {

TProfileDropDown::TProfileDropDown(const TGlobalObject& global, TProfileDropDownRole role, QWidget* parent)
    : QWidget(parent),
      settingsPath_(global.SettingsIniPath()),
      role_(role),
      rows_(ActiveEdition),
      listHeight_(TProfileList::MaxDropDownHeight)
{
    // The layout is handed to setLayout at the end; until then the unique_ptr frees it if a step
    // throws.
    auto layout = std::make_unique<QHBoxLayout>();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The widgets are parented to this, so release() leaves their ownership with Qt alone.
    box_ = std::make_unique<TProfileBox>(this).release();
    box_->setObjectName("edt1");
    arrow_ = std::make_unique<QToolButton>(this).release();
    arrow_->setObjectName("imgbtn1");
    arrow_->setArrowType(Qt::DownArrow);
    arrow_->setFocusPolicy(Qt::NoFocus);
    // Joined to the box: the same background, one frame around both.
    arrow_->setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid palette(mid); border-left: none; background: rgb(246,247,248); }"
        "QToolButton:hover { background: rgb(185,204,236); }"
        "QToolButton:pressed { background: rgb(122,160,218); }"));
    // The arrow is square and as high as the box's preferred height, so the two read as one
    // control.
    arrow_->setFixedSize(box_->sizeHint().height(), box_->sizeHint().height());
    layout->addWidget(box_, 1);
    layout->addWidget(arrow_);
    setLayout(layout.release());
    setFocusProxy(box_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    popup_ = std::make_unique<TProfileListPopup>(rows_, rows_.Edition(), this).release();
    popup_->setObjectName("lst1");
    popup_->SetToggleWidgets({box_, arrow_});

    // The lambda captures this, which is why the destructor clears the callback before rows_ can
    // call it.
    rows_.OnBoxTextChange = [this](TProfileList& sender) { box_->SetText(QString::fromStdString(sender.BoxText())); };
    connect(box_, &TProfileBox::clicked, this, &TProfileDropDown::edt1Click);
    connect(box_, &TProfileBox::doubleClicked, this, &TProfileDropDown::edt1DblClick);
    connect(box_, &TProfileBox::toggleKeyPressed, this, [this] { Toggle(owArrow); });
    connect(arrow_, &QToolButton::clicked, this, &TProfileDropDown::imgbtn1Click);
    connect(popup_->View(), &TProfileListView::profileChosen, this, &TProfileDropDown::ProfileChosen);
    // The rows' drop-down flag is cleared however the popup gets hidden, so that ShowList finds it
    // off and switches it on again.
    connect(popup_, &TProfileListPopup::hidden, this, [this] { rows_.HideDropDown(); });
    // The list closes when the program loses the focus.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && popup_->isVisible()) {
            popup_->hide();
        }
    });
}

TProfileDropDown::~TProfileDropDown() { rows_.OnBoxTextChange = nullptr; }

void TProfileDropDown::Build()
{
    const TAppSettings settings(settingsPath_);
    rows_.SelectedFormatCode = settings.FormatCodeText();
    rows_.SelectedFormatName = settings.FormatName();
    popup_->hide();
    rows_.Build(settings);
    box_->SetText(QString::fromStdString(rows_.BoxText()));
    // The view is told only after the rows are rebuilt, so it reads the new rows.
    popup_->View()->RowsChanged();
    emit profileChanged(SelectedCode());
}

void TProfileDropDown::SaveCollapseStates()
{
    TAppSettings settings(settingsPath_);
    rows_.SaveCollapseStates(settings);
}

int TProfileDropDown::SelectedCode() const
{
    // A code that is no number (a hand-edited file) counts as the default profile's.
    return StrToIntDef(rows_.SelectedFormatCode, 1);
}

QString TProfileDropDown::SelectedName() const { return QString::fromStdString(rows_.SelectedFormatName); }

QString TProfileDropDown::BoxText() const { return QString::fromStdString(rows_.BoxText()); }

bool TProfileDropDown::IsListVisible() const { return popup_->isVisible(); }

QWidget* TProfileDropDown::ListWindow() const { return popup_; }

TProfileListView* TProfileDropDown::ListView() const { return popup_->View(); }

void TProfileDropDown::ToggleList() { imgbtn1Click(); }

void TProfileDropDown::PutStoredNameInBox()
{
    // The selection follows the stored profile too, so box, selection and panel agree when
    // another program changed the settings file.
    const TAppSettings settings(settingsPath_);
    // The old text is kept so that profileChanged fires only on a real change; if the file still
    // holds the shown name, no signal is sent.
    const std::string before = rows_.BoxText();
    rows_.SelectedFormatCode = settings.FormatCodeText();
    rows_.SelectedFormatName = settings.FormatName();
    rows_.SetBoxText(settings.FormatBoxText());
    if (rows_.BoxText() != before) {
        emit profileChanged(SelectedCode());
    }
}

void TProfileDropDown::edt1Click() { Toggle(owClick); }

void TProfileDropDown::edt1DblClick()
{
    if (role_ == pdMainWindow) {
        PutStoredNameInBox();
    }
    // The press of the double-click has opened the list already; it stays open.
    if (!popup_->isVisible()) {
        ShowList(owDoubleClick);
    }
}

void TProfileDropDown::imgbtn1Click()
{
    if (role_ == pdMainWindow) {
        PutStoredNameInBox();
    }
    Toggle(owArrow);
}

void TProfileDropDown::Toggle(TOpenWay way)
{
    if (popup_->isVisible()) {
        popup_->hide();
        return;
    }
    ShowList(way);
}

void TProfileDropDown::ShowList(TOpenWay way)
{
    // ToggleDropDown flips the flag, so it is called only when the flag is off.
    if (!rows_.DropDownVisible()) {
        rows_.ToggleDropDown();
    }
    // In the dialog, a click or the arrow sizes the list to its rows, while a double-click keeps
    // the last height; the main window always keeps the MaxDropDownHeight set in the constructor.
    if (role_ == pdSettingsDialog && way != owDoubleClick) {
        listHeight_ = TProfileList::DropDownHeight(rows_.Count());
    }
    // Below the box, overlapping its bottom line; above it when the screen has no room below.
    const QPoint boxTopLeft = box_->mapToGlobal(QPoint(0, 0));
    // The list's top sits on the box's bottom line; a box at y 100 that is 22 high gives a top of
    // 121.
    QRect geometry(boxTopLeft.x(), boxTopLeft.y() + box_->height() - 1, width(), listHeight_);
    if (const QScreen* screen = box_->screen()) {
        const QRect available = screen->availableGeometry();
        // The list flips above only when it fits there: for a box at y 900 on a screen 1000 high
        // with a 247-pixel list, the bottom 1167 is off screen, the upper top 654 is not, so the
        // list spans 654 to 900.
        if (geometry.bottom() > available.bottom() && boxTopLeft.y() - listHeight_ + 1 >= available.top()) {
            geometry.moveBottom(boxTopLeft.y());
        }
        // The list shifts left to keep its right edge on the screen; its left edge is not checked.
        if (geometry.right() > available.right()) {
            geometry.moveRight(available.right());
        }
    }
    popup_->setGeometry(geometry);
    popup_->show();
    TProfileListView* view = popup_->View();
    view->RowsChanged();
    view->EnsureVisible(rows_.ItemIndex());
    view->setFocus(Qt::PopupFocusReason);
    // Only a click on the box in the main window moves the mouse pointer, onto the centre of the
    // selected row; with no selected row (index -1) the pointer stays where it is.
    if (role_ == pdMainWindow && way == owClick && rows_.ItemIndex() >= 0) {
        QCursor::setPos(view->viewport()->mapToGlobal(view->RowRect(rows_.ItemIndex()).center()));
    }
}

void TProfileDropDown::ProfileChosen()
{
    if (role_ == pdMainWindow) {
        // Only the main window stores the choice at once; the dialog's drop-down writes nothing
        // here and just emits the code.
        TAppSettings settings(settingsPath_);
        settings.SetFormatName(rows_.SelectedFormatName);
        settings.SetFormatCode(rows_.SelectedFormatCode);
    }
    emit profileChanged(SelectedCode());
}

} // namespace vek

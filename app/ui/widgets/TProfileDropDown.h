#pragma once
// The output profile drop-down of the main window and of the profile settings dialog: a
// read-only box with the chosen profile's name, an arrow button, and a list of bold
// category headers (opened and closed with their glyph or by double-click) and indented
// profile rows. The rows come from the catalogue of the edition in force; the categories
// open as the settings file's "lstformat" flags say.
#include <QString>
#include <QWidget>

#include <string>

#include "app/core/GlobalObject.h"
#include "app/core/catalogue/ProfileCatalogue.h"

class QToolButton;

namespace vek {

class TProfileBox;
class TProfileListPopup;
class TProfileListView;

enum TProfileDropDownRole {
    // Choosing a profile writes "FormatName" and "FormatCode" at once. The arrow button and
    // a double-click on the box first put the stored "FormatName" into the box; a click on
    // the box puts the pointer on the chosen profile's row. The list keeps its height.
    pdMainWindow,
    // Nothing is written: the dialog stores the choice on OK. A click on the box or the
    // arrow button sizes the list to its rows (at most 247 pixels).
    pdSettingsDialog,
};

class TProfileDropDown : public QWidget {
    Q_OBJECT
public:
    // global: where the settings file and the format file are (their paths are copied, so
    // the drop-down may outlive it). Call Build() before showing the drop-down.
    TProfileDropDown(const TGlobalObject& global, TProfileDropDownRole role, QWidget* parent = nullptr);
    ~TProfileDropDown() override;

    // Reads "FormatCode" and "FormatName" into the selection, rebuilds the rows (categories
    // collapsed as "lstformat" says), puts the stored "FormatName" into the box, hides the
    // list, and emits profileChanged with the selected code.
    void Build();
    // Writes every category's collapse flag to "lstformat".
    void SaveCollapseStates();

    int SelectedCode() const;
    QString SelectedName() const;
    QString BoxText() const;

    // The arrow button's action.
    void ToggleList();
    bool IsListVisible() const;

    // The parts, for layouts, buddies and tests.
    TProfileBox* Box() const { return box_; }
    QToolButton* ArrowButton() const { return arrow_; }
    QWidget* ListWindow() const;
    TProfileListView* ListView() const;
    const TProfileList& Rows() const { return rows_; }

signals:
    // The profile the drop-down stands for: after Build(), when a profile row is chosen, and
    // when opening the list put another stored name into the box.
    void profileChanged(int code);

private:
    enum TOpenWay { owClick, owDoubleClick, owArrow };

    void edt1Click();
    void edt1DblClick();
    void imgbtn1Click();
    void Toggle(TOpenWay way);
    void ShowList(TOpenWay way);
    void ProfileChosen();
    // The stored "FormatName" into the box; profileChanged when the text changed.
    void PutStoredNameInBox();

    std::string settingsPath_;
    TProfileDropDownRole role_;
    TProfileList rows_;
    TProfileBox* box_;
    QToolButton* arrow_;
    TProfileListPopup* popup_;
    int listHeight_;
};

} // namespace vek

#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/GlobalObject.h"

namespace vek {

// The output profile catalogue: categories of up to 51 profile slots. A profile's code is
// category number x 100 + slot; its parameters live in the section "formatInfo" + code of
// the format file (the lists) and of the settings file (the user's choices).
constexpr int FormatTableSize = 51;
// Build fills profile rows from these slots, expanding a category from these.
constexpr int BuildSlotCount = 31;
constexpr int ExpandSlotCount = 50;

struct TCatalogueCategory {
    std::string_view Header;
    std::span<const std::string_view> Profiles; // slot order from 0
};

std::span<const TCatalogueCategory> Catalogue(TEdition edition = ActiveEdition);
int CatalogueProfileCount(TEdition edition = ActiveEdition);

inline int ProfileCode(int category, int slot) { return category * 100 + slot; }
inline int ProfileCategory(int code) { return code / 100; }
inline int ProfileSlot(int code) { return code % 100; }
// "formatInfo" + the decimal code: formatInfo2105, formatInfo3.
std::string ProfileSection(int code);
std::string ProfileSection(const std::string& codeText);

using TFormatTable = std::array<std::array<std::string, FormatTableSize>, FormatTableSize>;

// The object every row of the profile list carries.
struct TItemInfo {
    bool IsProfile = false;
    bool IsCategory = false;
    std::string Caption;
    bool Collapsed = false;  // headers: their profile rows are hidden
    std::int32_t Code = 0;   // headers: the category number; profiles: the profile code
};

struct TProfileListRow {
    std::string Text;
    TItemInfo Info;
};

// The row model of a profile drop-down: a box showing the chosen profile, and a list of
// bold category headers that expand and collapse, each followed by its profile rows while
// expanded. Each window that shows a drop-down owns one, with its own FormatTable and
// selection. The drawing belongs to the window.
class TProfileList {
public:
    static constexpr int RowHeight = 20;
    // Clicks left of this x on a header expand or collapse it.
    static constexpr int GlyphColumnWidth = 20;
    static constexpr int MaxDropDownHeight = 247;

    explicit TProfileList(TEdition edition = ActiveEdition) : edition_(edition) {}

    TEdition Edition() const { return edition_; }

    // Clears FormatTable, rebuilds the rows (each category collapsed or not as "lstformat"
    // says, collapsed when absent), puts the stored "FormatName" into the box and makes the
    // row of that text current (none when no row matches). The list ends hidden.
    void Build(const TAppSettings& settings);
    // Writes every header's Collapsed flag to "lstformat" under its category number.
    void SaveCollapseStates(TAppSettings& settings) const;

    // Row p must be a header; each does nothing when the header is already in that state.
    void Expand(int p);
    void Collapse(int p);
    void ToggleCategory(int p);

    // Mouse-down at x on row p (-1: no row under the point). On a header left of the glyph
    // column: expand or collapse. On a profile row: select it and hide the list.
    void MouseDown(int x, int p);
    // Double-click: the current row, when it is a header, expands or collapses.
    void DoubleClick();
    // The row under the pointer becomes the current row.
    void Hover(int p);
    // Box click or arrow button: hides a visible list; otherwise makes the selected
    // profile's row current and shows the list.
    void ToggleDropDown();
    // The list's height for a number of rows, as the settings dialog sizes it.
    static int DropDownHeight(int rows);

    int Count() const { return static_cast<int>(rows_.size()); }
    const TProfileListRow& Row(int p) const { return rows_.at(static_cast<size_t>(p)); }
    // Row position of a text, compared after trimming blanks and without regard to case; -1 if none.
    int IndexOf(const std::string& text) const;

    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int p);
    bool DropDownVisible() const { return dropDownVisible_; }
    void HideDropDown() { dropDownVisible_ = false; }

    const std::string& BoxText() const { return boxText_; }
    void SetBoxText(const std::string& text);

    TFormatTable FormatTable;
    std::string SelectedFormatName;
    std::string SelectedFormatCode;

    // Raised when the box text changes (a build or a profile picked from the list).
    std::function<void(TProfileList& sender)> OnBoxTextChange;

private:
    TProfileListRow ProfileRow(int category, int slot) const;
    void InsertRow(int p, TProfileListRow row);
    void DeleteRow(int p);
    void SelectProfile(int p);

    TEdition edition_;
    std::vector<TProfileListRow> rows_;
    int itemIndex_ = -1;
    bool dropDownVisible_ = false;
    std::string boxText_;
};

} // namespace vek

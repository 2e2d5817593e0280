/*
 * Holds each edition's fixed catalogue of category headers and profile captions. It turns one of
 * them into the rows of a drop-down profile list whose category headers can collapse. Build fills
 * FormatTable from the edition's catalogue and emits one header row per category, plus profile
 * rows for each expanded category. It then finds the row matching the saved box text. Expand,
 * Collapse and ToggleCategory insert or delete the profile rows under a header through InsertRow
 * and DeleteRow, which keep itemIndex_ on the same entry. Mouse handlers move itemIndex_ and
 * select profiles, and shown text goes through SetBoxText, which raises OnBoxTextChange only when
 * the text changes.
 */
#include "app/core/catalogue/ProfileCatalogue.h"

#include <algorithm>

#include "platform/Text.h"

namespace vek {

namespace {

using P = std::string_view;

// AVI edition, categories 0 to 28.
constexpr P kIPod[] = {"iPod Video MPEG-4 (*.mp4)",
                       "iPod Video H.264 (*.mp4)",
                       "iPod MPEG-4 Excellent (320 x 240)(*.mp4)",
                       "iPod MPEG-4 Normal (320 x 240)(*.mp4)",
                       "iPod MPEG-4 Mini (320 x 240)(*.mp4)",
                       "iPod Touch MPEG-4 Excellent (*.mp4)",
                       "iPod Touch MPEG-4 (480 x 320) (*.mp4)",
                       "iPod Touch MPEG-4 (320 x 240) (*.mp4)",
                       "iPod Touch MPEG-4 Wide Screen (*.mp4)"};
constexpr P kIPhone[] = {"iPhone MPEG-4 Extra Video (*.mp4)", "iPhone MPEG-4 Wide Screen (*.mp4)",
                         "iPhone MPEG-4 Movie (*.mp4)", "iPhone Movie for 480p TV Out (*.mp4)",
                         "iPhone Movie for 576p TV Out (*.mp4)"};
constexpr P kAppleTV[] = {"Apple TV (640 x 480) MPEG-4 Excellent (*.mp4)", "Apple TV (640 x 480) MPEG-4 Normal (*.mp4)",
                          "Apple TV (640 x 480) MPEG-4 Mini (*.mp4)",      "Apple H.264 (320 x 240) (*.mp4)",
                          "Apple H.264 480P (640 x 480) (*.mp4)",          "Apple H.264 720p (1280 x 720) (*.mp4)"};
constexpr P kGPhone[] = {"GPhone MPEG-4 Movie (*.mp4)"};
constexpr P kPSP[] = {"PSP MPEG-4 Excellent Quality (*.mp4)", "PSP MPEG-4 Normal Quality (*.mp4)",
                      "PSP MPEG-4 Mini Size (*.mp4)", "PSP H.264/AVC Video (*.mp4)", "PSP Video (480P) (*.mp4)"};
constexpr P kPS3[] = {"PS3 MPEG-4 Video (480P) (*.mp4)", "PS3 MPEG-4 Video (480P) Excellent (*.mp4)",
                      "PS3 MPEG-4 Video (720P) (*.mp4)", "PS3 MPEG-4 Video (1080P) (*.mp4)"};
constexpr P kZune[] = {"Microsoft Zune MPEG-4 Video (*.mp4)", "Microsoft Zune MPEG-4 AVC Video (*.mp4)",
                       "Microsoft Zune Windows Media Video (*.wmv)"};
constexpr P kWalkman[] = {"Sony Walkman MPEG-4 Video (*.mp4)", "Sony Walkman AVC Video (*.mp4)",
                          "Sony Walkman WMV Video (*.wmv)"};
constexpr P kArchos[] = {"Archos H.264 Video (*.mp4)",         "Archos MPEG4 Video (*.mp4)",
                         "Archos 105 Video (*.wmv)",           "Archos 404/405 Video (*.avi)",
                         "Archos 504/604 Video (*.avi)",       "Archos 605/705/TV+ Video (*.avi)",
                         "Archos AV500/700 Video (*.avi)"};
constexpr P kZen[] = {"Creative Zen H.264 Video (*.mp4)",    "Creative Zen MPEG4 Video (*.mp4)",
                      "Creative Zen Xvid Video (*.avi)",     "Creative Zen X-Fi Video (*.avi)",
                      "Creative Zen Vison Video (*.avi)",    "Creative Zen Vison M Video (*.avi)",
                      "Creative Zen Vison W Video (*.avi)"};
constexpr P kIRiver[] = {"iRiver H.264 Video (*.mp4)",
                         "iRiver MPEG4 Video (*.mp4)",
                         "iRiver WMV Video (*.wmv)",
                         "iRiver Xvid Video (*.avi)",
                         "iRiver E10 Video (*.avi)",
                         "iRiver U10/Clix Video (*.avi)",
                         "iRiver B20/X20/Clix 2/E100/Lplayer Video (*.avi)",
                         "iRiver Spinn/D28/DICPLE D30 Video (*.avi)",
                         "iRiver P10/P20 Video (*.avi)",
                         "iRiver PMP-120/140/IMP-1000/1100 Video (*.avi)"};
constexpr P kSansa[] = {"Sandisk Sansa AVI Video (*.avi)", "Sandisk Sansa WMV Video (*.wmv)",
                        "Sandisk Sansa MPEG-4 Video (*.mp4)"};
constexpr P kXbox[] = {"Microsoft Xbox WMV Video (*.wmv)", "Microsoft Xbox AVI Video (*.avi)",
                       "Microsoft Xbox MPEG-4 Video (*.mp4)"};
constexpr P kWii[] = {"Nitendeo Wii AVI Video (*.avi)", "Nitendeo Wii MOV Video (*.mov)"};
constexpr P kMobile[] = {"Mobile Phone 3GP h263 Video(*.3gp)",    "Mobile Phone 3GP MPEG-4 Video(*.3gp)",
                         "Mobile Phone 3GP2 h263 Video(*.3gp)",   "Mobile Phone 3GP2 MPEG-4 Video(*.3gp)",
                         "Mobile Phone MPEG-4 Video(*.mp4)",      "Nokia N Series MPEG-4 Video(*.mp4)"};
constexpr P kBlackBerry[] = {"BlackBerry MPEG-4 Video(*.mp4)"};
constexpr P kNokia[] = {"Nokia N Series MPEG-4 Video (*.mp4)"};
constexpr P kWinMobile[] = {"Dell Axim 51 Video (*.wmv)",
                            "Dell Axim 51V Video (*.wmv)",
                            "HP iPAQ hw6500 Series Video (*.wmv)",
                            "HP iPAQ hx2000/rx3000/rx1900 Series Video (*.wmv)",
                            "HP iPAQ hx4700 Series Video (*.wmv)",
                            "Palm Treo Series Video (*.wmv)",
                            "HTC Touch Diamond Video (*.wmv)",
                            "General Pocket PC Video (*.wmv)"};
constexpr P kMov[] = {"MOV - Quick Time Video (*.mov)"};
constexpr P kFlash[] = {"Flash Video Format (*.flv)", "Flash SWF Format (*.swf)"};
constexpr P kGigabeat[] = {"Toshiba Gigabeat WMV Movie (*.wmv)"};
constexpr P kHD[] = {"HD AVI Video (*.avi)",       "HD Divx Video (*.avi)",       "HD H.264/MPEG-4 AVC Video (*.mp4)",
                     "HD MOV Video (*.mov)",       "HD WMV Video (*.wmv)",        "HD MPEG-4 Video (*.mp4)",
                     "HD Xvid Video (*.avi)",      "HD MPEG2-PS Video (*.mpg)",   "HD MPEG2-TS Video (*.ts)"};
constexpr P kDVD[] = {"DVD - NTSC MPEG-2 Moive (*.mpg)", "DVD - PAL MPEG-2 Moive (*.mpg)"};
constexpr P kSVCD[] = {"SVCD - NTSC MPEG-2 Moive (*.mpg)", "SVCD - PAL MPEG-2 Moive (*.mpg)"};
constexpr P kVCD[] = {"VCD - NTSC MPEG-1 Moive (*.mpg)", "VCD - PAL MPEG-1 Moive (*.mpg)"};
constexpr P kMKV[] = {"MKV - Matroska Video (*.mkv)"};
constexpr P kAVI[] = {"AVI - Audio-Video Interleaved (*.avi)"};
// Eleven entries; the SWF catalogue takes only the first ten of them.
constexpr P kGeneralVideo[] = {"MPEG-1 Video (*.mpg)",
                               "MPEG-2 Video (*.mpg)",
                               "MPEG-4 Video (*.mp4)",
                               "H.264/MPEG-4 AVC Video (*.mp4)",
                               "AVI Video (*.avi)",
                               "WMV Video (*.wmv)",
                               "Divx Video (*.avi)",
                               "Xvid Video (*.avi)",
                               "DV - NTSC -Digital Video Format (*.dv)",
                               "DV - PAL -Digital Video Format (*.dv)",
                               "DVD Video Format (*.vob)"};
constexpr P kGeneralAudio[] = {"MP3 MPEG Layer-3 Audio (*.mp3)",     "AAC Advenced Audio Codec (*.aac)",
                               "M4A MPEG-4 Audio (*.m4a)",           "WMA - Windows Meida Audio (*.wma)",
                               "WAV - Waveform Audio (*.wav)",       "OGG Vorbis Audio Codec (*.ogg)",
                               "AC-3 Audio Codec (*.ac3)"};

// A category's position in this table is its index. That index is the header's Code, the
// FormatTable row it fills and the key for its saved collapse state.
const TCatalogueCategory kAviCatalogue[] = {
    {"Apple iPod", kIPod},
    {"Apple iPhone", kIPhone},
    {"Apple TV", kAppleTV},
    {"GPhone", kGPhone},
    {"Sony PSP", kPSP},
    {"Sony PS3", kPS3},
    {"Microsoft Zune", kZune},
    {"Sony Walkman", kWalkman},
    {"Archos", kArchos},
    {"Creative Zen", kZen},
    {"iRiver", kIRiver},
    {"Sandisk Sansa", kSansa},
    {"Microsoft xbox 360", kXbox},
    {"Nitendeo WII", kWii},
    {"Mobile Phone", kMobile},
    {"BlackBerry", kBlackBerry},
    {"Nokia", kNokia},
    {"Windows Mobile", kWinMobile},
    {"Quick Time Video - MOV", kMov},
    {"Flash Video", kFlash},
    {"Toshiba Gigabeat", kGigabeat},
    {"HD Video", kHD},
    {"DVD Video", kDVD},
    {"SVCD Video", kSVCD},
    {"VCD Video", kVCD},
    {"Matroska Video - MKV", kMKV},
    {"Audio-Video Interleaved - AVI", kAVI},
    {"General Video formates", kGeneralVideo},
    {"General Audio formates", kGeneralAudio},
};

// The SWF edition: the flash formats and the general formats without the DVD one.
const TCatalogueCategory kSwfCatalogue[] = {
    {"Flash Video", kFlash},
    {"General Video formates", std::span<const P>(kGeneralVideo, 10)},
    {"General Audio formates", kGeneralAudio},
};

} // namespace

// Any edition other than edSWF gets the AVI catalogue. Because indices are positions, index 0 is a
// different category in each edition.
std::span<const TCatalogueCategory> Catalogue(TEdition edition)
{
    if (edition == edSWF) {
        return kSwfCatalogue;
    }
    return kAviCatalogue;
}

// Counts every catalogue entry, not only those that fit in FormatTable: 123 for the AVI edition
// and 19 for the SWF edition.
int CatalogueProfileCount(TEdition edition)
{
    int count = 0;
    for (const TCatalogueCategory& category : Catalogue(edition)) {
        count += static_cast<int>(category.Profiles.size());
    }
    return count;
}

// For example, code 12 gives "formatInfo12"; the text overload adds the same prefix to a code
// already in text form.
std::string ProfileSection(int code) { return "formatInfo" + std::to_string(code); }

std::string ProfileSection(const std::string& codeText) { return "formatInfo" + codeText; }

void TProfileList::Build(const TAppSettings& settings)
{
    // Every table row is cleared so that captions from an earlier build, or from the other
    // edition's longer catalogue, do not linger.
    for (auto& row : FormatTable) {
        row.fill(std::string());
    }
    dropDownVisible_ = false;
    rows_.clear();
    itemIndex_ = -1;

    const std::span<const TCatalogueCategory> catalogue = Catalogue(edition_);
    for (int category = 0; category < static_cast<int>(catalogue.size()); ++category) {
        const TCatalogueCategory& entry = catalogue[static_cast<size_t>(category)];
        TProfileListRow header;
        header.Text = std::string(entry.Header);
        header.Info.IsCategory = true;
        header.Info.Caption = header.Text;
        header.Info.Code = category;
        // Collapse states are read by category index, the same key SaveCollapseStates writes with.
        header.Info.Collapsed = settings.CategoryCollapsed(category);
        const bool collapsed = header.Info.Collapsed;
        rows_.push_back(std::move(header));

        // At most FormatTableSize captions per category are copied into the table.
        const int slots = std::min(static_cast<int>(entry.Profiles.size()), FormatTableSize);
        for (int slot = 0; slot < slots; ++slot) {
            FormatTable[static_cast<size_t>(category)][static_cast<size_t>(slot)] =
                std::string(entry.Profiles[static_cast<size_t>(slot)]);
        }
        if (!collapsed) {
            // Only the first BuildSlotCount slots are listed, and empty slots are skipped.
            for (int slot = 0; slot < BuildSlotCount; ++slot) {
                if (!FormatTable[static_cast<size_t>(category)][static_cast<size_t>(slot)].empty()) {
                    rows_.push_back(ProfileRow(category, slot));
                }
            }
        }
    }

    // itemIndex_ follows the saved box text, and is -1 when no row matches it.
    SetBoxText(settings.FormatBoxText());
    itemIndex_ = IndexOf(boxText_);
}

// Only header rows carry a state; each is saved under its Code, the category index.
void TProfileList::SaveCollapseStates(TAppSettings& settings) const
{
    for (const TProfileListRow& row : rows_) {
        if (row.Info.IsCategory) {
            settings.SetCategoryCollapsed(row.Info.Code, row.Info.Collapsed);
        }
    }
}

TProfileListRow TProfileList::ProfileRow(int category, int slot) const
{
    TProfileListRow row;
    row.Text = FormatTable[static_cast<size_t>(category)][static_cast<size_t>(slot)];
    row.Info.IsProfile = true;
    row.Info.Caption = row.Text;
    // This Code is what SelectProfile later writes as text into SelectedFormatCode.
    row.Info.Code = ProfileCode(category, slot);
    return row;
}

void TProfileList::InsertRow(int p, TProfileListRow row)
{
    // For example, with itemIndex_ at 5, inserting at 3 moves it to 6, which is still the same
    // entry.
    p = std::clamp(p, 0, Count());
    rows_.insert(rows_.begin() + p, std::move(row));
    // The current row stays on the same entry.
    if (itemIndex_ >= p) {
        ++itemIndex_;
    }
}

void TProfileList::DeleteRow(int p)
{
    // p must be an existing row. Collapse only passes p + 1 while it is below Count().
    rows_.erase(rows_.begin() + p);
    // Deleting the current row leaves no current row rather than moving to a neighbour.
    if (itemIndex_ == p) {
        itemIndex_ = -1;
    } else if (itemIndex_ > p) {
        --itemIndex_;
    }
}

void TProfileList::Expand(int p)
{
    // Acts only on a collapsed header whose category lies inside FormatTable.
    if (p < 0 || p >= Count() || !rows_[static_cast<size_t>(p)].Info.IsCategory ||
        !rows_[static_cast<size_t>(p)].Info.Collapsed) {
        return;
    }
    const int category = rows_[static_cast<size_t>(p)].Info.Code;
    if (category < 0 || category >= FormatTableSize) {
        return;
    }
    // Each non-empty slot is inserted at its slot offset below the header. The header is marked
    // expanded only once a row has been inserted, so a category without captions stays collapsed.
    for (int slot = 0; slot < ExpandSlotCount; ++slot) {
        if (!FormatTable[static_cast<size_t>(category)][static_cast<size_t>(slot)].empty()) {
            InsertRow(p + slot + 1, ProfileRow(category, slot));
            rows_[static_cast<size_t>(p)].Info.Collapsed = false;
        }
    }
}

void TProfileList::Collapse(int p)
{
    if (p < 0 || p >= Count() || !rows_[static_cast<size_t>(p)].Info.IsCategory ||
        rows_[static_cast<size_t>(p)].Info.Collapsed) {
        return;
    }
    // Every profile row directly below the header goes; the next header stops it.
    while (p + 1 < Count() && rows_[static_cast<size_t>(p + 1)].Info.IsProfile) {
        DeleteRow(p + 1);
        rows_[static_cast<size_t>(p)].Info.Collapsed = true;
    }
}

void TProfileList::ToggleCategory(int p)
{
    if (p < 0 || p >= Count() || !rows_[static_cast<size_t>(p)].Info.IsCategory) {
        return;
    }
    // Dispatches on the header's current state; anything other than a header is ignored.
    if (rows_[static_cast<size_t>(p)].Info.Collapsed) {
        Expand(p);
    } else {
        Collapse(p);
    }
}

void TProfileList::SelectProfile(int p)
{
    // p must be an existing profile row; MouseDown checks this before calling.
    const TProfileListRow& row = rows_[static_cast<size_t>(p)];
    SelectedFormatName = row.Text;
    // The code is kept as decimal text, e.g. 12 becomes "12".
    SelectedFormatCode = std::to_string(row.Info.Code);
    const std::string text = row.Text;
    dropDownVisible_ = false;
    // The drop-down is hidden before the box text is set, so an OnBoxTextChange handler already
    // sees it closed.
    SetBoxText(text);
}

void TProfileList::MouseDown(int x, int p)
{
    if (p < 0 || p >= Count()) {
        return;
    }
    // A header toggles only when the click falls in the glyph column. Clicking a profile row
    // anywhere selects it, and clicking a header elsewhere does nothing.
    if (x < GlyphColumnWidth && rows_[static_cast<size_t>(p)].Info.IsCategory) {
        ToggleCategory(p);
    }
    if (rows_[static_cast<size_t>(p)].Info.IsProfile) {
        SelectProfile(p);
    }
}

void TProfileList::DoubleClick()
{
    // Acts on the row that Hover last set, and only when that row is a header.
    if (itemIndex_ >= 0 && itemIndex_ < Count() && rows_[static_cast<size_t>(itemIndex_)].Info.IsCategory) {
        ToggleCategory(itemIndex_);
    }
}

void TProfileList::Hover(int p)
{
    if (p >= 0 && p < Count()) {
        // Positions outside the list leave the current row unchanged.
        itemIndex_ = p;
    }
}

void TProfileList::ToggleDropDown()
{
    if (dropDownVisible_) {
        dropDownVisible_ = false;
        return;
    }
    // Opening the drop-down puts the current row on the selected profile, or -1 when its name is
    // not listed.
    itemIndex_ = IndexOf(SelectedFormatName);
    dropDownVisible_ = true;
}

int TProfileList::DropDownHeight(int rows)
{
    // A list taller than the maximum is capped at MaxDropDownHeight. A shorter one gets room for
    // one more row than it has.
    return rows * RowHeight > MaxDropDownHeight ? MaxDropDownHeight : rows * RowHeight + RowHeight;
}

int TProfileList::IndexOf(const std::string& text) const
{
    // The first row matching the trimmed text wins; -1 when no row matches.
    const std::string wanted = TrimControls(text);
    for (int p = 0; p < Count(); ++p) {
        if (SameText(rows_[static_cast<size_t>(p)].Text, wanted)) {
            return p;
        }
    }
    return -1;
}

// Any position outside the list clears the current row to -1.
void TProfileList::SetItemIndex(int p) { itemIndex_ = (p >= 0 && p < Count()) ? p : -1; }

void TProfileList::SetBoxText(const std::string& text)
{
    // Setting the same text again raises no OnBoxTextChange.
    if (text == boxText_) {
        return;
    }
    boxText_ = text;
    if (OnBoxTextChange) {
        OnBoxTextChange(*this);
    }
}

} // namespace vek

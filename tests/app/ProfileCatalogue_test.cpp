/*
 * Tests the profile catalogue for the AVI and SWF editions, the arithmetic that turns a category
 * and slot into a code and a settings section name, and TProfileList, a drop-down list of
 * collapsible category headers. The list is built from TAppSettings, which is backed by an ini
 * file in a temporary folder. Expanding a header inserts its profile rows below it, and collapsing
 * removes them. Collapse flags are saved to and reread from the settings, and mouse, hover and
 * double-click input move the current row and pick a profile. The current row index must follow
 * its entry as rows come and go.
 */
#include "app/core/catalogue/ProfileCatalogue.h"

#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace vek {
namespace {

// Profile counts of the 29 AVI categories in catalogue order; they add up to 123.
constexpr int kAviProfileCounts[] = {9, 5, 6, 1, 5, 4, 3, 3, 7, 7, 10, 3, 3, 2, 6,
                                     1, 1, 8, 1, 2, 1, 9, 2, 2, 2, 1, 1, 11, 7};

TEST(ProfileCatalogueTest, AviEditionHas29CategoriesAnd123Profiles)
{
    // Asking for an edition makes it the active one, and the no-argument Catalogue() then yields
    // the same storage.
    const auto catalogue = Catalogue(edAVI);
    ASSERT_EQ(catalogue.size(), std::size(kAviProfileCounts));
    for (size_t category = 0; category < catalogue.size(); ++category) {
        EXPECT_EQ(static_cast<int>(catalogue[category].Profiles.size()), kAviProfileCounts[category])
            << catalogue[category].Header;
    }
    EXPECT_EQ(CatalogueProfileCount(edAVI), 123);
    EXPECT_EQ(catalogue[0].Header, "Apple iPod");
    EXPECT_EQ(catalogue[12].Header, "Microsoft xbox 360");
    EXPECT_EQ(catalogue[28].Header, "General Audio formates");
    EXPECT_EQ(catalogue[0].Profiles[0], "iPod Video MPEG-4 (*.mp4)");
    EXPECT_EQ(catalogue[21].Profiles[8], "HD MPEG2-TS Video (*.ts)");
    EXPECT_EQ(catalogue[28].Profiles[6], "AC-3 Audio Codec (*.ac3)");
    EXPECT_EQ(ActiveEdition, edAVI);
    EXPECT_EQ(Catalogue().data(), catalogue.data());
}

TEST(ProfileCatalogueTest, SwfEditionTakesFlashAndTheGeneralFormatsWithoutVob)
{
    // The SWF general video category repeats the first 10 of AVI category 27's 11 profiles and
    // drops the last; the audio category repeats all 7 of category 28.
    const auto swf = Catalogue(edSWF);
    const auto avi = Catalogue(edAVI);
    ASSERT_EQ(swf.size(), 3u);
    EXPECT_EQ(CatalogueProfileCount(edSWF), 19);
    EXPECT_EQ(swf[0].Header, "Flash Video");
    EXPECT_EQ(swf[1].Header, "General Video formates");
    EXPECT_EQ(swf[2].Header, "General Audio formates");
    ASSERT_EQ(swf[0].Profiles.size(), 2u);
    EXPECT_EQ(swf[0].Profiles[1], "Flash SWF Format (*.swf)");
    ASSERT_EQ(swf[1].Profiles.size(), 10u);
    for (size_t slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(swf[1].Profiles[slot], avi[27].Profiles[slot]);
    }
    EXPECT_EQ(swf[1].Profiles[9], "DV - PAL -Digital Video Format (*.dv)");
    ASSERT_EQ(swf[2].Profiles.size(), 7u);
    for (size_t slot = 0; slot < 7; ++slot) {
        EXPECT_EQ(swf[2].Profiles[slot], avi[28].Profiles[slot]);
    }
}

TEST(ProfileCatalogueTest, CodesAndSectionNames)
{
    // The codes fit category*100 + slot, so 21 and 5 give 2105; ProfileCategory and ProfileSlot
    // split a code back apart.
    EXPECT_EQ(ProfileCode(21, 5), 2105);
    EXPECT_EQ(ProfileCode(0, 3), 3);
    EXPECT_EQ(ProfileCategory(2105), 21);
    EXPECT_EQ(ProfileSlot(2105), 5);
    // The section name is "formatInfo" followed by the code's decimal text, and a code passed as a
    // string gives the same result.
    EXPECT_EQ(ProfileSection(2105), "formatInfo2105");
    EXPECT_EQ(ProfileSection(3), "formatInfo3");
    EXPECT_EQ(ProfileSection(0), "formatInfo0");
    EXPECT_EQ(ProfileSection(std::string("2108")), "formatInfo2108");

    // Every profile of both editions has its own code and section.
    for (TEdition edition : {edAVI, edSWF}) {
        std::set<std::string> sections;
        const auto catalogue = Catalogue(edition);
        for (int category = 0; category < static_cast<int>(catalogue.size()); ++category) {
            for (int slot = 0; slot < static_cast<int>(catalogue[category].Profiles.size()); ++slot) {
                const int code = ProfileCode(category, slot);
                EXPECT_EQ(ProfileCategory(code), category);
                EXPECT_EQ(ProfileSlot(code), slot);
                sections.insert(ProfileSection(code));
            }
        }
        // The set holds as many sections as there are profiles, so no two profiles share a
        // section.
        EXPECT_EQ(static_cast<int>(sections.size()), CatalogueProfileCount(edition));
    }
}

class ProfileListTest : public ::testing::Test {
protected:
    vektest::TTempDir folder{"vekapp"};
    // The settings read and write an ini file inside the temporary folder, so each test starts
    // from empty settings.
    TAppSettings settings{(folder / "vekdvdtoaviconverter.ini").string()};
    TProfileList list;

    // Finds the header row of a category by its code; returns -1 if that header is not in the
    // list.
    int HeaderRow(int category) const
    {
        for (int p = 0; p < list.Count(); ++p) {
            if (list.Row(p).Info.IsCategory && list.Row(p).Info.Code == category) {
                return p;
            }
        }
        return -1;
    }
};

TEST_F(ProfileListTest, FreshSettingsShowEveryCategoryCollapsed)
{
    int changes = 0;
    list.OnBoxTextChange = [&](TProfileList& sender) {
        EXPECT_EQ(&sender, &list);
        ++changes;
    };
    // Build fires OnBoxTextChange once, with this list as the sender.
    list.Build(settings);
    ASSERT_EQ(list.Count(), 29);
    for (int p = 0; p < list.Count(); ++p) {
        const TItemInfo& info = list.Row(p).Info;
        EXPECT_TRUE(info.IsCategory);
        EXPECT_FALSE(info.IsProfile);
        EXPECT_TRUE(info.Collapsed);
        EXPECT_EQ(info.Code, p);
        EXPECT_EQ(list.Row(p).Text, Catalogue()[static_cast<size_t>(p)].Header);
    }
    // With no stored name the box shows a default text, which is worded differently from the
    // catalogue entry "iPod Video MPEG-4 (*.mp4)".
    EXPECT_EQ(list.BoxText(), "Apple iPod Video MPEG-4 Movie (*.mp4)");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_FALSE(list.DropDownVisible());
    // Building from settings only reads them; no ini file is written.
    EXPECT_FALSE(std::filesystem::exists(folder / "vekdvdtoaviconverter.ini"));
}

TEST_F(ProfileListTest, BuildFillsTheFormatTableAndClearsOldEntries)
{
    list.FormatTable[50][50] = "stale";
    list.FormatTable[3][1] = "stale";
    // Build clears every FormatTable entry before it fills [category][slot], so the stale [50][50]
    // and [3][1] go, and there is no category 29.
    list.Build(settings);
    EXPECT_TRUE(list.FormatTable[50][50].empty());
    EXPECT_EQ(list.FormatTable[3][0], "GPhone MPEG-4 Movie (*.mp4)");
    EXPECT_TRUE(list.FormatTable[3][1].empty());
    EXPECT_EQ(list.FormatTable[10][9], "iRiver PMP-120/140/IMP-1000/1100 Video (*.avi)");
    EXPECT_TRUE(list.FormatTable[29][0].empty());
    int filled = 0;
    for (const auto& row : list.FormatTable) {
        for (const std::string& entry : row) {
            filled += entry.empty() ? 0 : 1;
        }
    }
    EXPECT_EQ(filled, 123);
}

TEST_F(ProfileListTest, ExpandingCategory10InsertsItsTenProfilesBelowTheHeader)
{
    list.Build(settings);
    // In a fresh list every header is collapsed, so category 10's header sits at row 10.
    const int p = HeaderRow(10);
    ASSERT_EQ(p, 10);
    list.Expand(p);
    ASSERT_EQ(list.Count(), 39);
    EXPECT_FALSE(list.Row(p).Info.Collapsed);
    for (int slot = 0; slot < 10; ++slot) {
        const TProfileListRow& row = list.Row(p + 1 + slot);
        EXPECT_TRUE(row.Info.IsProfile);
        EXPECT_FALSE(row.Info.IsCategory);
        EXPECT_FALSE(row.Info.Collapsed);
        // Profile rows carry code category*100 + slot, here 1000..1009.
        EXPECT_EQ(row.Info.Code, 1000 + slot);
        EXPECT_EQ(row.Text, list.FormatTable[10][static_cast<size_t>(slot)]);
    }
    EXPECT_EQ(list.Row(p + 11).Info.Code, 11);
    EXPECT_TRUE(list.Row(p + 11).Info.IsCategory);

    // Expanding again changes nothing.
    list.Expand(p);
    EXPECT_EQ(list.Count(), 39);

    // Collapsing removes exactly the ten inserted rows, so header 11 moves back up to row p + 1.
    list.Collapse(p);
    ASSERT_EQ(list.Count(), 29);
    EXPECT_TRUE(list.Row(p).Info.Collapsed);
    EXPECT_EQ(list.Row(p + 1).Info.Code, 11);
    EXPECT_TRUE(list.Row(p + 1).Info.IsCategory);
}

TEST_F(ProfileListTest, CollapseStopsAtTheNextHeader)
{
    list.Build(settings);
    list.Expand(HeaderRow(1));
    list.Expand(HeaderRow(0));
    ASSERT_EQ(list.Count(), 29 + 9 + 5);
    list.Collapse(HeaderRow(0));
    EXPECT_EQ(list.Count(), 29 + 5);
    EXPECT_FALSE(list.Row(HeaderRow(1)).Info.Collapsed);
    // Collapsing category 0 removes only its own 9 rows; category 1 stays expanded and its first
    // profile, code 100, still follows its header.
    EXPECT_EQ(list.Row(HeaderRow(1) + 1).Info.Code, 100);
    // The last category: nothing follows its rows.
    list.Expand(HeaderRow(28));
    // Category 28 has 7 profiles, so its last row has code 2806.
    EXPECT_EQ(list.Row(list.Count() - 1).Info.Code, 2806);
    list.Collapse(HeaderRow(28));
    EXPECT_EQ(list.Row(list.Count() - 1).Info.Code, 28);
}

TEST_F(ProfileListTest, CollapseFlagsSurviveASaveAndTheNextBuild)
{
    list.Build(settings);
    list.Expand(HeaderRow(21));
    list.Expand(HeaderRow(0));
    list.SaveCollapseStates(settings);
    for (int category = 0; category < 29; ++category) {
        // Section "lstformat" has one key per category: "0" for an expanded category and "1" for a
        // collapsed one.
        EXPECT_EQ(settings.Ini().ReadString("lstformat", std::to_string(category), ""),
                  category == 0 || category == 21 ? "0" : "1")
            << category;
    }

    TProfileList other;
    other.Build(settings);
    // A new list built from the same settings reopens categories 0 and 21: 29 + 9 + 9 rows.
    ASSERT_EQ(other.Count(), 29 + 9 + 9);
    EXPECT_FALSE(other.Row(0).Info.Collapsed);
    EXPECT_EQ(other.Row(1).Info.Code, 0);
    EXPECT_TRUE(other.Row(1).Info.IsProfile);
    EXPECT_EQ(other.Row(9).Info.Code, 8);
    EXPECT_TRUE(other.Row(10).Info.IsCategory);
    // Category 21's header is at 9 + 21 = 30 because category 0's 9 profiles come before it; row
    // 30 + 9 is slot 8, code 2108.
    const int hd = 9 + 21;
    EXPECT_EQ(other.Row(hd).Info.Code, 21);
    EXPECT_EQ(other.Row(hd + 9).Text, "HD MPEG2-TS Video (*.ts)");
    EXPECT_EQ(other.Row(hd + 9).Info.Code, 2108);
}

TEST_F(ProfileListTest, StoredFormatNameSelectsItsRowWithoutRegardToCaseOrBlanks)
{
    // Category 21 is expanded so that the matching profile row exists for the stored name to
    // select.
    settings.SetCategoryCollapsed(21, false);
    settings.SetFormatName("  hd mpeg2-ts video (*.TS) ");
    list.Build(settings);
    // The box keeps the stored text as it was, while the match ignores case and surrounding
    // blanks.
    EXPECT_EQ(list.BoxText(), "  hd mpeg2-ts video (*.TS) ");
    ASSERT_GE(list.ItemIndex(), 0);
    EXPECT_EQ(list.Row(list.ItemIndex()).Info.Code, 2108);

    settings.SetFormatName("No such profile");
    list.Build(settings);
    EXPECT_EQ(list.BoxText(), "No such profile");
    EXPECT_EQ(list.ItemIndex(), -1);
}

TEST_F(ProfileListTest, ClickOnAProfileSelectsItAndClosesTheList)
{
    list.Build(settings);
    std::string seen;
    list.OnBoxTextChange = [&](TProfileList& sender) { seen = sender.BoxText(); };
    list.ToggleDropDown();
    ASSERT_TRUE(list.DropDownVisible());
    const int p = HeaderRow(21);
    // x = 5 lies in the glyph column, so the click expands category 21 (29 + 9 = 38 rows) and the
    // drop-down stays open.
    list.MouseDown(5, p);
    ASSERT_EQ(list.Count(), 38);
    EXPECT_TRUE(list.DropDownVisible());
    // A click on a profile row stores its name and its code as text, updates the box, fires the
    // callback and closes the drop-down.
    list.MouseDown(100, p + 9);
    EXPECT_EQ(list.SelectedFormatName, "HD MPEG2-TS Video (*.ts)");
    EXPECT_EQ(list.SelectedFormatCode, "2108");
    EXPECT_EQ(ProfileSection(list.SelectedFormatCode), "formatInfo2108");
    EXPECT_EQ(list.BoxText(), "HD MPEG2-TS Video (*.ts)");
    EXPECT_EQ(seen, "HD MPEG2-TS Video (*.ts)");
    EXPECT_FALSE(list.DropDownVisible());

    // Opening again makes the selected profile's row current.
    list.SetItemIndex(0);
    list.ToggleDropDown();
    EXPECT_TRUE(list.DropDownVisible());
    EXPECT_EQ(list.ItemIndex(), p + 9);
    list.ToggleDropDown();
    EXPECT_FALSE(list.DropDownVisible());
}

TEST_F(ProfileListTest, ClickRightOfTheGlyphOnAHeaderDoesNothing)
{
    list.Build(settings);
    list.SelectedFormatName = "x";
    // A click at GlyphColumnWidth or beyond on a header neither toggles the header nor selects
    // anything.
    list.MouseDown(TProfileList::GlyphColumnWidth, 3);
    list.MouseDown(200, 3);
    EXPECT_EQ(list.Count(), 29);
    EXPECT_TRUE(list.Row(3).Info.Collapsed);
    EXPECT_EQ(list.SelectedFormatName, "x");
    // A point below the last row.
    list.MouseDown(5, -1);
    list.MouseDown(5, list.Count());
    EXPECT_EQ(list.Count(), 29);
    // One pixel inside the glyph column toggles the header: category 3 has one profile, so the
    // list grows to 30 rows.
    list.MouseDown(TProfileList::GlyphColumnWidth - 1, 3);
    EXPECT_EQ(list.Count(), 30);
    EXPECT_FALSE(list.Row(3).Info.Collapsed);
}

TEST_F(ProfileListTest, DoubleClickTogglesTheCurrentHeaderOnly)
{
    list.Build(settings);
    // Hover makes the row under the pointer current; a double-click then toggles only a header,
    // and category 22 has 2 profiles, so the list grows to 31 rows.
    list.Hover(22);
    EXPECT_EQ(list.ItemIndex(), 22);
    list.DoubleClick();
    EXPECT_EQ(list.Count(), 31);
    list.Hover(23);
    EXPECT_TRUE(list.Row(23).Info.IsProfile);
    list.DoubleClick();
    EXPECT_EQ(list.Count(), 31);
    list.Hover(22);
    list.DoubleClick();
    EXPECT_EQ(list.Count(), 29);
    // Hovering outside the rows keeps the current row.
    list.Hover(500);
    EXPECT_EQ(list.ItemIndex(), 22);
}

TEST_F(ProfileListTest, CurrentRowFollowsItsEntryThroughExpandAndCollapse)
{
    list.Build(settings);
    list.Hover(5);
    // Expanding category 0 above the current row shifts the index by its 9 rows, so the index
    // stays on header 5.
    list.Expand(0);
    EXPECT_EQ(list.ItemIndex(), 5 + 9);
    EXPECT_EQ(list.Row(list.ItemIndex()).Info.Code, 5);
    list.Hover(3);
    // Row 3 is one of category 0's profiles, so collapsing category 0 removes it and the index
    // becomes -1.
    list.Collapse(0);
    EXPECT_EQ(list.ItemIndex(), -1);
}

TEST(ProfileListSwfTest, FlashSwfFormatHasCode1)
{
    vektest::TTempDir folder("vekapp");
    TAppSettings settings((folder / "vekdvdtoswfconverter.ini").string());
    settings.SetCategoryCollapsed(0, false);
    TProfileList list(edSWF);
    list.Build(settings);
    // In the SWF edition category 0 is expanded with 2 profiles: 3 headers + 2 = 5 rows, and row 2
    // is slot 1 with code 1.
    ASSERT_EQ(list.Count(), 5);
    list.MouseDown(50, 2);
    EXPECT_EQ(list.SelectedFormatName, "Flash SWF Format (*.swf)");
    EXPECT_EQ(list.SelectedFormatCode, "1");
    EXPECT_EQ(ProfileSection(list.SelectedFormatCode), "formatInfo1");
    // The selected code also reaches the settings, whose FormatCodeText shows the same text.
    EXPECT_EQ(list.SelectedFormatCode, settings.FormatCodeText());
    // Row 3 is header 1, general video, so its first profile has code 100; the last header's 7
    // profiles start at code 200.
    list.Expand(3);
    EXPECT_EQ(list.Row(4).Info.Code, 100);
    EXPECT_EQ(list.Row(4).Text, "MPEG-1 Video (*.mpg)");
    list.Expand(list.Count() - 1);
    EXPECT_EQ(list.Row(list.Count() - 7).Info.Code, 200);
}

TEST(ProfileListHeightTest, DropDownHeightFollowsTheRowCount)
{
    // The expected heights fit 20 per row plus 20, capped at 247 once 20 per row alone exceeds
    // 247: 12 rows give 240, not above, so 260; 13 rows give 260, so 247.
    EXPECT_EQ(TProfileList::DropDownHeight(40), 247);
    EXPECT_EQ(TProfileList::DropDownHeight(5), 120);
    EXPECT_EQ(TProfileList::DropDownHeight(12), 260); // 240 is not above 247
    EXPECT_EQ(TProfileList::DropDownHeight(13), 247);
    EXPECT_EQ(TProfileList::DropDownHeight(11), 240);
    EXPECT_EQ(TProfileList::DropDownHeight(0), 20);
}

} // namespace
} // namespace vek

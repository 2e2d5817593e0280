/*
 * Builds the disc that the DVD fuzz targets share, using the test fixture's authoring, and lists
 * the IFO files an input may overwrite.
 */
#include "fuzz/FuzzDvd.h"

#include "tests/fixtures/DvdFixture.h"

namespace vekfuzz {

const std::vector<std::string>& FuzzDvdIfoNames()
{
    // An input's first byte, taken modulo the three entries, picks a name, so this order decides
    // which file each seed replaces.
    static const std::vector<std::string> names = {"VIDEO_TS", "VTS_01_0", "VTS_02_0"};
    return names;
}

void AuthorFuzzDvd(const std::filesystem::path& folder, const std::filesystem::path& workFolder)
{
    vektest::TDvdFixture dvd;
    vektest::TDvdTitleSetFixture main;
    main.Audio = {{"en", 2, 440.0}, {"de", 1, 660.0}};
    main.SubtitleLanguage = "fr";
    main.Titles = {{2.0, {0.0, 1.0}, true}, {1.0, {}, false}};
    vektest::TDvdTitleSetFixture small;
    small.Width = 352;
    small.Height = 288;
    small.Audio = {{"ja", 2, 550.0}};
    small.Titles = {{1.0, {}, false}};
    dvd.TitleSets = {main, small};
    vektest::AuthorDvd(dvd, folder, workFolder);
}

} // namespace vekfuzz

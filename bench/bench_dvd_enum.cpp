// How long the DVD plug-in takes to list a disc with a full title table (99 titles), and to
// hand out every title's record afterwards.
//   bench_dvd_enum            authors two 99-title discs (one title set; 33 title sets)
//   bench_dvd_enum DVD...     measures the given discs (device, folder or image)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/dvddec/dvddec.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/TempDir.h"

namespace {

using TClock = std::chrono::steady_clock;

// Gives fractional milliseconds, so that title lookups well under a millisecond still show.
double Ms(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Each title set gets titlesPerSet one-second titles at 352x288 with one audio track tagged en.
// Both 1 x 99 and 33 x 3 make 99 titles, so the two discs differ only in how the titles are
// spread.
vektest::TDvdFixture ManyTitles(int titleSets, int titlesPerSet)
{
    vektest::TDvdFixture dvd;
    for (int s = 0; s < titleSets; ++s) {
        vektest::TDvdTitleSetFixture set;
        set.Width = 352;
        set.Height = 288;
        set.Audio = {{"en", 2, 440.0}};
        set.Titles.assign(static_cast<size_t>(titlesPerSet), vektest::TDvdTitleFixture{1.0, {}, false});
        dvd.TitleSets.push_back(set);
    }
    return dvd;
}

int Measure(const std::string& label, const std::string& path)
{
    constexpr int rounds = 20;
    std::vector<double> enumMs;
    std::vector<double> getMs;
    int titles = 0;
    // Each round lists the disc again and then fetches every title record; the listing time and
    // the fetching time are kept apart.
    for (int r = 0; r < rounds; ++r) {
        const TClock::time_point t0 = TClock::now();
        titles = DVDEnumTitle(path.c_str());
        const TClock::time_point t1 = TClock::now();
        // A disc with no titles ends its measurement with 1 at once. A failing DVDGetTitle is only
        // reported, and its time still counts in the fetch figure.
        if (titles < 1) {
            std::fprintf(stderr, "%s: no titles: %s\n", path.c_str(), DVDGetLastError());
            return 1;
        }
        TDVDTitleInfo info;
        for (int i = 0; i < titles; ++i) {
            if (!DVDGetTitle(i, &info)) {
                std::fprintf(stderr, "%s: title %d: %s\n", path.c_str(), i + 1, DVDGetLastError());
            }
        }
        const TClock::time_point t2 = TClock::now();
        enumMs.push_back(Ms(t1 - t0));
        getMs.push_back(Ms(t2 - t1));
    }
    // With 20 sorted rounds, index 10 is the upper of the two middle values and serves as the
    // median; front and back are the minimum and the maximum.
    std::sort(enumMs.begin(), enumMs.end());
    std::sort(getMs.begin(), getMs.end());
    std::printf("%-38s %3d titles  DVDEnumTitle: median %.2f ms (min %.2f, max %.2f)  "
                "all DVDGetTitle: median %.3f ms\n",
                label.c_str(), titles, enumMs[rounds / 2], enumMs.front(), enumMs.back(), getMs[rounds / 2]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The plug-in is set up before any other DVD call, and a failure ends the program.
    if (!DVDInitialize("")) {
        std::fprintf(stderr, "%s\n", DVDGetLastError());
        return 1;
    }
    std::printf("%s\n", DVDGetLibVersion());
    int rc = 0;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            // Each argument serves as both label and path. OR-ing the results yields 1 when any
            // disc failed, while the remaining discs are still measured.
            rc |= Measure(argv[i], argv[i]);
        }
        return rc;
    }
    // Authoring needs outside tools; the string names those not found and is empty when none are
    // missing.
    const std::string missing = vektest::MissingDvdTools();
    if (!missing.empty()) {
        std::fprintf(stderr, "cannot author the discs: %s\n", missing.c_str());
        return 1;
    }
    vektest::TTempDir temp("vekbench-dvd");
    const struct {
        const char* Label;
        int Sets;
        int PerSet;
    } discs[] = {{"99 titles in 1 title set", 1, 99}, {"99 titles in 33 title sets", 33, 3}};
    for (const auto& d : discs) {
        // Each disc gets its own folder named after its set count, such as 1sets or 33sets, which
        // holds the DVD folder, the work files and the ISO image.
        const std::filesystem::path folder = temp / (std::to_string(d.Sets) + "sets");
        const TClock::time_point t0 = TClock::now();
        vektest::AuthorDvd(ManyTitles(d.Sets, d.PerSet), folder / "DVD", folder / "work");
        vektest::MakeDvdIso(folder / "DVD", folder / "dvd.iso");
        std::printf("authored '%s' in %.0f ms\n", d.Label, Ms(TClock::now() - t0));
        // The folder and the ISO made from it are measured separately, so both forms of the same
        // disc are timed.
        rc |= Measure(std::string(d.Label) + " (folder)", (folder / "DVD").string());
        rc |= Measure(std::string(d.Label) + " (ISO)", (folder / "dvd.iso").string());
    }
    return rc;
}

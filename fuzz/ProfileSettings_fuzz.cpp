// The settings file as the profile drop-down, the parameter panel's logic and the option
// builders read it, against the real format file's profiles: the bytes are the settings
// file. The selected profile ("FormatCode", any number) goes through the panel and the
// builders; the ones the file's first two sections name (negative and huge codes too) and
// one of each kind (MPEG-4, H.264, disc, audio) through the builders. Only these kinds' sections of the format file are kept: every read parses the
// whole file, and the whole one would make each run take seconds.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ProfileFuzz.h"

#ifndef VEK_FUZZ_FORMAT_FILE
#error "VEK_FUZZ_FORMAT_FILE names the format file the target reads"
#endif

namespace {

// iPod MPEG-4 and H.264, the PAL DVD and the MP3 audio profile.
const int kKindCodes[] = {0, 1, 2201, 2800};

std::string& SettingsPath()
{
    static std::string path;
    return path;
}

std::string& FormatPath()
{
    static std::string path;
    return path;
}

// The real format file's sections of the given codes, written to path.
void WriteFormatExtract(const std::string& path)
{
    std::set<std::string> wanted;
    for (const int code : kKindCodes) {
        wanted.insert("[formatInfo" + std::to_string(code) + "]");
    }
    std::ifstream in(VEK_FUZZ_FORMAT_FILE);
    std::ofstream out(path);
    bool keep = false;
    int kept = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[') {
            keep = wanted.count(line) > 0;
            kept += keep ? 1 : 0;
        }
        if (keep) {
            out << line << '\n';
        }
    }
    if (kept != static_cast<int>(wanted.size()) || !out.flush()) {
        std::abort();
    }
}

// The program's startup reads: the selected profile, the drop-down's rows and box text.
int CatalogueReads(const std::string& settingsPath)
{
    const vek::TAppSettings settings(settingsPath);
    vek::TProfileList list;
    list.Build(settings);
    for (int p = 0; p < list.Count(); ++p) {
        list.ToggleCategory(p);
    }
    if (list.ItemIndex() >= list.Count()) {
        std::abort();
    }
    (void)settings.FormatCodeText();
    (void)settings.FormatName();
    (void)settings.CodecThreads();
    (void)settings.SimultaneousJobs();
    return settings.FormatCode();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = vekfuzz::ScratchFolder("vekfuzz-settings");
    SettingsPath() = folder + "/settings.ini";
    FormatPath() = folder + "/vekaviformat.ini";
    WriteFormatExtract(FormatPath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vekfuzz::WriteWholeFile(SettingsPath(), data, size);
    // The selected profile goes through the panel; the others only through the builders.
    const int selected = CatalogueReads(SettingsPath());
    vekfuzz::ExerciseProfile(SettingsPath(), FormatPath(), selected, true);
    std::vector<int> codes = vekfuzz::SectionCodes(SettingsPath(), 2);
    codes.insert(codes.end(), std::begin(kKindCodes), std::end(kKindCodes));
    // The builders write nothing: the file as given once more serves them all.
    vekfuzz::WriteWholeFile(SettingsPath(), data, size);
    for (const int code : codes) {
        vekfuzz::ExerciseProfile(SettingsPath(), FormatPath(), code, false);
    }
    return 0;
}

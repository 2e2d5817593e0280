// The settings file as the profile drop-down, the parameter panel's logic and the option
// builders read it, against the real format file: the bytes are the settings file. The
// profiles worked on are the selected one ("FormatCode"), the ones the file's own sections
// name (negative and huge codes too) and one of each kind (video, H.264, disc, audio).
#include <cstdint>
#include <cstdlib>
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

std::string& SettingsPath()
{
    static std::string path;
    return path;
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
    SettingsPath() = vekfuzz::ScratchFolder("vekfuzz-settings") + "/settings.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vekfuzz::WriteWholeFile(SettingsPath(), data, size);
    std::vector<int> codes = {CatalogueReads(SettingsPath())};
    for (const int code : vekfuzz::SectionCodes(SettingsPath(), 2)) {
        codes.push_back(code);
    }
    // iPod MPEG-4 and H.264, HD H.264, the PAL DVD and the MP3 audio profile.
    for (const int code : {0, 1, 2102, 2201, 2800}) {
        codes.push_back(code);
    }
    for (const int code : codes) {
        // Each profile starts from the file as given.
        vekfuzz::WriteWholeFile(SettingsPath(), data, size);
        vekfuzz::ExerciseProfile(SettingsPath(), VEK_FUZZ_FORMAT_FILE, code);
    }
    return 0;
}

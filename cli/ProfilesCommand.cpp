/*
 * Lists every profile of the catalogue by category with its code, name and file extension, marking
 * the selected one with a star. Under each profile it prints the parameters saved in the settings
 * file. For a profile never set, it prints the format file's default items instead, each found by
 * its list's default index.
 */
#include "cli/ProfilesCommand.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/core/catalogue/ProfileCatalogue.h"
#include "cli/CliSettings.h"
#include "cli/CommandArgs.h"
#include "platform/IniDocument.h"

namespace vek {

namespace {

// Both files read once: the list would otherwise reread them for every key.
TIniDocument ReadDocument(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty text, so every value then falls back to its
    // default.
    return TIniDocument(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

std::string Get(const TIniDocument& doc, const std::string& section, const char* key, const std::string& def = "-")
{
    return doc.Value(section, key).value_or(def);
}

// The item at the format file's default index of a list; empty when it has none.
std::string DefaultItem(const TIniDocument& format, const std::string& section, const std::string& list)
{
    // An absent list reads as "null", which gives no item.
    const std::string items = Get(format, section, list.c_str(), "null");
    if (items == "null") {
        return "";
    }
    int index = 0;
    try {
        // The index sits in the key named "i" + list, such as "iVideoSize"; a value that is not a
        // number gives index 0.
        index = std::stoi(Get(format, section, ("i" + list).c_str(), "0"));
    } catch (const std::exception&) {
        index = 0;
    }
    size_t start = 0;
    // Skips index commas: for "a,b,c" and index 2, start moves to 2 then 4, and the substr gives
    // "c". An index past the last item gives empty text; a negative one gives the first item.
    for (int i = 0; i < index; ++i) {
        start = items.find(',', start);
        if (start == std::string::npos) {
            return "";
        }
        ++start;
    }
    return items.substr(start, items.find(',', start) - start);
}

std::string StoredChoices(const TIniDocument& settings, const std::string& s)
{
    const std::string video = Get(settings, s, "paraVideoEncoder", "");
    std::string text;
    // A profile whose stored video encoder is empty or absent is shown without video; each other
    // missing key shows as "-".
    if (!video.empty()) {
        text = "video " + video + " " + Get(settings, s, "paraVideoSize") + " " + Get(settings, s, "paraVideoBitRate") +
               " kbit/s " + Get(settings, s, "paraFrameRate") + " fps zoom " + Get(settings, s, "paraZoom") + "; ";
    } else {
        text = "no video; ";
    }
    return text + "audio " + Get(settings, s, "paraAudioEncoder") + " " + Get(settings, s, "paraSampleRate") + " Hz " +
           Get(settings, s, "paraAudioBitRate") + " kbit/s channels " + Get(settings, s, "paraChannel") + " volume " +
           Get(settings, s, "paraVolume");
}

std::string DefaultChoices(const TIniDocument& format, const std::string& s)
{
    const std::string video = DefaultItem(format, s, "VideoEncoder");
    std::string text = "defaults: ";
    if (!video.empty()) {
        text += "video " + video + " " + DefaultItem(format, s, "VideoSize") + " " +
                DefaultItem(format, s, "VideoBitRate") + " kbit/s " + DefaultItem(format, s, "FrameRate") +
                " fps zoom full; ";
    } else {
        text += "no video; ";
    }
    return text + "audio " + DefaultItem(format, s, "AudioEncoder") + " " + DefaultItem(format, s, "SampleRate") +
           " Hz " + DefaultItem(format, s, "AudioBitRate") + " kbit/s " + DefaultItem(format, s, "Channel") +
           " volume " + DefaultItem(format, s, "Volume");
}

} // namespace

int ProfilesCommand(int argc, char** argv)
{
    const TCommandArgs args = ParseCommandArgs(argc, argv, {"--settings"}, {});
    if (!args.Error.empty() || !args.Positional.empty()) {
        std::fprintf(stderr, "%s\nusage: vekrip profiles [--settings FILE]\n", args.Error.c_str());
        return 2;
    }
    const TGlobalObject global = CliGlobal(args.Value("--settings"));
    if (!FormatFileReadable(global)) {
        return 1;
    }
    const TIniDocument settings = ReadDocument(global.SettingsIniPath());
    const TIniDocument format = ReadDocument(global.FormatIniPath());
    // Without a saved FormatCode the profile with code 1 counts as selected; codes are compared as
    // text with the saved value.
    const std::string selected = Get(settings, "settings", "FormatCode", "1");

    std::printf("Settings file: %s\nSelected profile: %s\n", global.SettingsIniPath().c_str(), selected.c_str());
    const auto catalogue = Catalogue();
    for (int c = 0; c < static_cast<int>(catalogue.size()); ++c) {
        const TCatalogueCategory& category = catalogue[static_cast<size_t>(c)];
        std::printf("\n%.*s\n", static_cast<int>(category.Header.size()), category.Header.data());
        for (int slot = 0; slot < static_cast<int>(category.Profiles.size()); ++slot) {
            const int code = ProfileCode(c, slot);
            const std::string section = ProfileSection(code);
            const std::string_view name = category.Profiles[static_cast<size_t>(slot)];
            // A profile without FileExt in the format file is shown with "mp4".
            const std::string ext = Get(format, section, "FileExt", "mp4");
            std::printf("%c%5d  %.*s  [.%s]\n", std::to_string(code) == selected ? '*' : ' ', code,
                        static_cast<int>(name.size()), name.data(), ext.c_str());
            // The settings section decides what is shown: if present, its saved choices; if
            // absent, the format file's defaults.
            std::printf("        %s\n", settings.HasSection(section) ? StoredChoices(settings, section).c_str()
                                                                       : DefaultChoices(format, section).c_str());
        }
    }
    return 0;
}

} // namespace vek

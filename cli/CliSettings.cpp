/*
 * Connects the command line to the application's settings. It builds the global object with an
 * optional settings file, checks that the format file opens, and turns a profile code's text into
 * a catalogue code. It then writes that selection, with default parameters when none were set,
 * into the settings file.
 */
#include "cli/CliSettings.h"

#include <cerrno>
#include <cstring>

#include "app/core/ProfileParamWriter.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "platform/ConvertError.h"
#include "platform/Text.h"

namespace vek {

TGlobalObject CliGlobal(const std::string& settingsPath)
{
    TGlobalObject global;
    if (!settingsPath.empty()) {
        global.SetSettingsIniPath(settingsPath);
    }
    return global;
}

// Only opens and closes the file; its contents are not checked.
bool FormatFileReadable(const TGlobalObject& global)
{
    const std::string& path = global.FormatIniPath();
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        std::fprintf(stderr, "Cannot read the format file %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::fclose(file);
    return true;
}

// A text that does not parse keeps the conversion error's message; a negative code, or one whose
// category or slot falls outside the catalogue, gets the "no profile" message.
int ParseProfileCode(const std::string& text, std::string& error)
{
    int code = -1;
    try {
        code = StrToInt(text);
    } catch (const EConvertError& e) {
        error = e.what();
        return -1;
    }
    const auto catalogue = Catalogue();
    const int category = ProfileCategory(code);
    if (code < 0 || category >= static_cast<int>(catalogue.size()) ||
        ProfileSlot(code) >= static_cast<int>(catalogue[static_cast<size_t>(category)].Profiles.size())) {
        error = "no profile with the code " + text + " (see 'vekrip profiles')";
        return -1;
    }
    return code;
}

// Expects a code already checked by ParseProfileCode: the catalogue is indexed here without bounds
// checks.
bool SelectProfile(const TGlobalObject& global, int code)
{
    TAppSettings settings(global.SettingsIniPath());
    const auto& category = Catalogue()[static_cast<size_t>(ProfileCategory(code))];
    settings.SetFormatName(std::string(category.Profiles[static_cast<size_t>(ProfileSlot(code))]));
    settings.SetFormatCode(std::to_string(code));
    const TIniFile format(global.FormatIniPath());
    return TProfileParamWriter(settings.Ini(), format, code).WriteDefaultsIfUnset();
}

// Answers without waiting for input, and prints the question with its answer so the output shows
// what was chosen.
bool TFlagFrameSizeAnswer::UseDefaultFrameSize()
{
    std::fprintf(stderr, "%s: %s %s\n", FrameSizeQuestionCaption, FrameSizeQuestionText,
                 fit_ ? "Yes (--fit)" : "No (--keep-size)");
    return fit_;
}

} // namespace vek

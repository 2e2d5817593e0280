/*
 * Runs everything the program does with one profile's parameters and aborts through Fail on any
 * result the program could not live with, so the fuzzer keeps that input. ExerciseProfile reads
 * the profile from a settings file and a format file, runs both option builders over a fixed set
 * of file and DVD title shapes, zoom modes and crops, and, with panel set, drives the parameter
 * writer's reads and writes before building once more. The settings file on disk is the state
 * these steps share: PanelWrites changes it and the second BuildAll reads what it left.
 * SectionCodes and WriteWholeFile prepare the codes and the file the targets hand in.
 */
#include "fuzz/ProfileFuzz.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>

#include "app/core/FrameSizeQuestion.h"
#include "app/core/LvFilesRecord.h"
#include "app/core/OptionBuilder.h"
#include "app/core/ProfileParamWriter.h"
#include "app/core/ProfileParams.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/core/catalogue/SettingsItemMaps.h"
#include "components/ConverterOptions.h"
#include "platform/ConvertError.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

namespace vekfuzz {

namespace {

// Prints the reason to stderr before aborting, so a crash report names the broken rule; being
// noreturn, callers need no return after it.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// Each row is copied field by field into a vek::TSourceVideo in BuildAll.
struct TFileSource {
    int Streams;
    int Width;
    int Height;
    int BitRate;
    double DisplayAspect;
};

// Square and anamorphic pictures, an odd size, a file without video, a very large frame.
const TFileSource kFiles[] = {
    {1, 320, 240, 800000, 0},
    {1, 720, 576, 6000000, 16.0 / 9.0},
    {1, 719, 479, -1, 4.0 / 3.0},
    {0, 0, 0, -1, 0},
    {1, 16384, 2, 1, 8192.0},
};

// Copied field by field into a TDVDTitleInfo in BuildAll.
struct TTitleSource {
    int Width;
    int Height;
    int AspectRatio;
};

const TTitleSource kTitles[] = {{720, 576, 3}, {720, 480, 0}, {352, 288, 2}};

// BuildAll adds the profile's stored zoom text to these four, so a stored text outside them is
// also built.
const char* const kZooms[] = {"full", "lbox", "pan", "center"};

// Runs only after a build that threw nothing: the fixed answer may be asked for at most once, and
// a crop value may be -1 but never lower.
void CheckBuild(const vek::TOutputOptions& out, const vek::TFixedFrameSizeAnswer& question)
{
    if (question.AskCount() > 1) {
        Fail("the frame size question was asked more than once");
    }
    if (out.CropTop < -1 || out.CropBottom < -1 || out.CropLeft < -1 || out.CropRight < -1) {
        Fail("a negative crop");
    }
}

// Every builder on one profile. A malformed "paraVolume" is the only text that may end a
// build with an error.
void BuildAll(const vek::TProfileParams& profile, const std::string& storedZoom)
{
    // Five zoom texts in all; the stored one may repeat one of the four.
    std::vector<std::string> zooms(std::begin(kZooms), std::end(kZooms));
    zooms.push_back(storedZoom);
    // Flipped before each build, so builds alternate between a true and a false answer, the first
    // one getting true.
    bool answer = false;
    auto run = [&](auto&& build) {
        answer = !answer;
        vek::TOutputOptions out;
        vek::TInputOptions in;
        vek::TFixedFrameSizeAnswer question(answer);
        try {
            build(out, in, question);
        } catch (const vek::EConvertError&) {
            // A refused build is a finding when the volume is "256" or any whole number.
            if (profile.Volume == "256" || vek::IsInteger(profile.Volume)) {
                Fail("a build failed on a profile whose volume is a whole number");
            }
            // The options of a refused build are partial, so CheckBuild is skipped.
            return;
        }
        CheckBuild(out, question);
    };
    for (const std::string& zoom : zooms) {
        for (const bool crop : {false, true}) {
            // A fresh row for each zoom and crop pass; with crop it gets 8 at top and bottom and
            // 16 at left and right.
            vek::TlvFilesRecord row;
            row.ZoomMode = zoom;
            if (crop) {
                row.CropTop = row.CropBottom = 8;
                row.CropLeft = row.CropRight = 16;
            }
            for (const TFileSource& file : kFiles) {
                vek::TSourceVideo source;
                source.VideoStreamCount = file.Streams;
                source.Width = file.Width;
                source.Height = file.Height;
                source.BitRate = file.BitRate;
                source.DisplayAspect = file.DisplayAspect;
                // The lambda captures row, profile and source by reference and runs inside run
                // before the loop moves on.
                run([&](vek::TOutputOptions& out, vek::TInputOptions& in, vek::TFrameSizeQuestion& q) {
                    vek::BuildOptionsForFile(row, profile, out, source, in, q);
                });
            }
            for (const TTitleSource& t : kTitles) {
                TDVDTitleInfo title{};
                title.Width = t.Width;
                title.Height = t.Height;
                title.AspectRatio = t.AspectRatio;
                // The subtitle ID follows the crop flag, so titles are built with 0 on the
                // uncropped pass and 0x20 on the cropped one.
                row.SubtitleID = crop ? 0x20 : 0;
                run([&](vek::TOutputOptions& out, vek::TInputOptions& in, vek::TFrameSizeQuestion& q) {
                    vek::BuildOptionsForTitle(row, profile, out, title, in, q);
                });
            }
        }
    }
}

// A frame size is written when the check accepts or corrects it, or keeps a list item;
// what is written reads back and passes the check unchanged.
void CheckVideoSizeWrite(const vek::TIniFile& settings, const vek::TProfileParamWriter& writer,
                         const std::string& text, const vek::TParamWriteResult& result)
{
    // The write is expected when the text is accepted or corrected, or kept while also being an
    // item of the frame-size list.
    const vek::TVideoSizeCheck check = vek::CheckVideoSize(text);
    const bool expected = check.Outcome == vek::TVideoSizeCheck::vsAccepted ||
                          check.Outcome == vek::TVideoSizeCheck::vsCorrected ||
                          (check.Outcome == vek::TVideoSizeCheck::vsKept && writer.IndexOf(vek::ppVideoSize, text) >= 0);
    if (result.Written != expected) {
        Fail("a frame size write disagrees with its check");
    }
    if (!result.Written) {
        return;
    }
    // The file must hold check.Value under "paraVideoSize", which for a corrected text is the
    // corrected form, not the input.
    if (settings.ReadString(writer.Section(), "paraVideoSize", "") != check.Value) {
        Fail("the written frame size does not read back");
    }
    // Checking the stored value a second time must leave it as it is: a further correction or a
    // refusal fails.
    const vek::TVideoSizeCheck again = vek::CheckVideoSize(check.Value);
    if (again.Outcome == vek::TVideoSizeCheck::vsCorrected || again.Outcome == vek::TVideoSizeCheck::vsRefused) {
        Fail("a written frame size is not one the check accepts");
    }
}

// For each parameter every list item must lack a comma, and the first and last items must be found
// at or before their own place with the same text; an earlier duplicate may win, so for the items
// "a","b","a" the last "a" may report index 0.
void PanelReads(const vek::TIniFile& settings, const vek::TProfileParamWriter& writer)
{
    for (int i = 0; i < vek::ProfileParamCount; ++i) {
        const auto param = static_cast<vek::TProfileParam>(i);
        const std::vector<std::string> items = writer.Items(param);
        for (std::size_t n = 0; n < items.size(); ++n) {
            if (items[n].find(',') != std::string::npos) {
                Fail("a list item holds the separator");
            }
            // Each look-up reads the file again: the first and the last item stand for all.
            if (n != 0 && n + 1 != items.size()) {
                continue;
            }
            const int at = writer.IndexOf(param, items[n]);
            if (at < 0 || static_cast<std::size_t>(at) > n || items[static_cast<std::size_t>(at)] != items[n]) {
                Fail("an item is not found at its place");
            }
        }
        (void)writer.DefaultIndex(param);
        (void)settings.ReadInteger(writer.Section(), std::string("i") + vek::ProfileParamKey(param), 0);
    }
}

// The writes the panel makes when the user picks the stored choice again and when a fresh
// profile takes its defaults. A volume item that is no percentage refuses with EConvertError.
void PanelWrites(vek::TIniFile& settings, const vek::TIniFile& format, int code)
{
    // The reads run first, on the file as given, before any write changes it.
    vek::TProfileParamWriter writer(settings, format, code);
    PanelReads(settings, writer);
    try {
        // A volume item that is no percentage makes this throw; it is caught so the choices below
        // still run on what was written.
        writer.WriteDefaultsIfUnset();
    } catch (const vek::EConvertError&) {
    }
    const std::string& section = writer.Section();
    // Stored indexes live under "i" plus the parameter key (0 when missing), texts under "para"
    // plus the key.
    auto stored = [&](vek::TProfileParam param) {
        return settings.ReadInteger(section, std::string("i") + vek::ProfileParamKey(param), 0);
    };
    auto text = [&](vek::TProfileParam param) {
        return settings.ReadString(section, std::string("para") + vek::ProfileParamKey(param), "");
    };
    // Both the stored and the default index must be taken exactly when they lie inside the list:
    // with three encoders 0 to 2 succeed, -1 or 3 must fail.
    for (const int index : {stored(vek::ppVideoEncoder), writer.DefaultIndex(vek::ppVideoEncoder)}) {
        const bool chosen = writer.SelectVideoEncoder(index);
        if (chosen != (index >= 0 && index < static_cast<int>(writer.Items(vek::ppVideoEncoder).size()))) {
            Fail("a video encoder index outside the list was taken, or one inside refused");
        }
    }
    writer.SelectAudioEncoder(stored(vek::ppAudioEncoder));
    writer.SelectChannel(stored(vek::ppChannel));
    writer.SelectFrameRate(stored(vek::ppFrameRate));
    try {
        // A volume item that is no percentage throws here too.
        writer.SelectVolume(stored(vek::ppVolume));
    } catch (const vek::EConvertError&) {
    }
    writer.SelectZoom(vek::ZoomIndex(settings.ReadString(section, "paraZoom", "full")));
    const std::string size = text(vek::ppVideoSize);
    // The write's outcome is compared with CheckVideoSize on the same text the file holds.
    CheckVideoSizeWrite(settings, writer, size, writer.SetVideoSize(size));
    writer.SetVideoBitRate(text(vek::ppVideoBitRate));
    writer.SetSampleRate(text(vek::ppSampleRate));
    writer.SetAudioBitRate(text(vek::ppAudioBitRate));
    // Once defaults are written, a profile that lists video encoders must report stored choices.
    if (!writer.HasStoredChoices() && !writer.Items(vek::ppVideoEncoder).empty()) {
        Fail("a profile with a video list holds no choices after its defaults were written");
    }
}

} // namespace

// "wb" truncates the file, so a zero-byte input leaves it empty; a failed open, a short write or a
// failed close aborts.
void WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror("fuzz: write");
        std::abort();
    }
}

// Takes the whole number after a "formatInfo" prefix: "formatInfo2201" gives 2201 and
// "formatInfo-5" gives -5, while "formatInfo12x" is skipped because strtol stops at 'x', and a
// bare "formatInfo" is skipped by the length test.
std::vector<int> SectionCodes(const std::string& iniPath, std::size_t limit)
{
    std::vector<int> codes;
    const vek::TIniFile ini(iniPath);
    for (const std::string& section : ini.ReadSections()) {
        // The limit is tested before each section, so at most limit codes come back and a limit of
        // 0 returns none.
        if (codes.size() >= limit) {
            break;
        }
        if (section.size() <= 10 || !vek::SameText(section.substr(0, 10), "formatInfo")) {
            continue;
        }
        const std::string digits = section.substr(10);
        char* end = nullptr;
        // Cleared first so an ERANGE seen afterwards comes from this strtol; the range test then
        // drops longs that do not fit an int.
        errno = 0;
        const long value = std::strtol(digits.c_str(), &end, 10);
        if (errno == 0 && end && *end == '\0' && value >= INT_MIN && value <= INT_MAX) {
            codes.push_back(static_cast<int>(value));
        }
    }
    return codes;
}

void ExerciseProfile(const std::string& settingsPath, const std::string& formatPath, int code, bool panel)
{
    vek::TIniFile settings(settingsPath);
    const vek::TIniFile format(formatPath);
    const std::string section = vek::ProfileSection(code);
    // The stored zoom is read under "parazoom", with "lbox" when it is missing.
    BuildAll(vek::ReadProfileParams(settings, format, code), settings.ReadString(section, "parazoom", "lbox"));
    if (panel) {
        // A format-file item that a settings file cannot hold (a NUL, a line break) is
        // refused with the file's error, which the window and the start report.
        try {
            // A settings-file error ends the panel writes early; the builders below still run on
            // whatever was written before it.
            PanelWrites(settings, format, code);
        } catch (const vek::EIniFileException&) {
        }
        // Built again from the file the writes changed, so their results are seen by the builders.
        BuildAll(vek::ReadProfileParams(settings, format, code), settings.ReadString(section, "parazoom", "lbox"));
    }
}

} // namespace vekfuzz

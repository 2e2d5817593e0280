// Writes the fuzzers' binary seeds at run time: a few-frame clip in several containers for
// the probe and OpenInputFile targets, and the IFO files of the fuzz disc (each behind the
// byte that picks it) for the DVD title target, and settings files as the program writes
// them for the settings target.
//   vekfuzz_seeds OUTFOLDER   -> OUTFOLDER/media/*, OUTFOLDER/dvd/*, OUTFOLDER/settings/*
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/core/AppSettings.h"
#include "app/core/ProfileParamWriter.h"
#include "fuzz/FuzzDvd.h"
#include "platform/IniFile.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/MediaFixture.h"

namespace fs = std::filesystem;

namespace {

struct TClip {
    const char* FileName;
    const char* Container;
    const char* VideoCodec;
    const char* AudioCodec;
};

const TClip kClips[] = {
    {"clip.mp4", "mp4", "mpeg4", "aac"},
    {"clip.avi", "avi", "mpeg4", "mp3"},
    {"clip.mkv", "matroska", "mpeg4", "ac3"},
    {"clip.mpg", "mpeg", "mpeg1video", "mp2"},
    {"clip.vob", "dvd", "mpeg2video", "mp2"},
    {"clip.wav", "wav", "", "pcm_s16le"},
    {"clip.mp3", "mp3", "", "mp3"},
};

void WriteMedia(const fs::path& folder)
{
    fs::create_directories(folder);
    for (const TClip& clip : kClips) {
        vektest::TMediaFixture media;
        media.Container = clip.Container;
        media.Duration = 0.2;
        media.Video.Codec = clip.VideoCodec;
        media.Video.Present = *clip.VideoCodec != '\0';
        media.Video.Width = 64;
        media.Video.Height = 48;
        if (std::string(clip.Container) == "dvd") {
            media.Video.Width = 352;
            media.Video.Height = 288;
        }
        media.Audio.Codec = clip.AudioCodec;
        media.Audio.SampleRate = 44100;
        media.Audio.Channels = 1;
        if (std::string(clip.Container) == "dvd") {
            media.Audio.SampleRate = 48000;
        }
        vektest::WriteMediaFixture(folder / clip.FileName, media);
    }
}

void WriteDvdSeeds(const fs::path& folder)
{
    fs::create_directories(folder);
    vektest::TTempDir work("vekfuzz-seed-dvd");
    vekfuzz::AuthorFuzzDvd(work / "DVD", work / "work");
    const auto& names = vekfuzz::FuzzDvdIfoNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::ifstream in(work / "DVD" / "VIDEO_TS" / (names[i] + ".IFO"), std::ios::binary);
        const std::string ifo(std::istreambuf_iterator<char>(in), {});
        std::ofstream out(folder / (names[i] + ".seed"), std::ios::binary);
        out.put(static_cast<char>(i));
        out.write(ifo.data(), static_cast<std::streamsize>(ifo.size()));
    }
}

// What a user's settings file holds: only the output folder (a first start), the panel's
// defaults of the selected profile and of a few others, and the typed choices and
// collapsed categories of a user who has worked with it.
void WriteSettings(const fs::path& folder)
{
    fs::create_directories(folder);
    const vek::TIniFile format(VEK_FUZZ_FORMAT_FILE);
    const auto path = [&](const char* name) { return (folder / name).string(); };

    vek::TAppSettings(path("first-start.ini")).SetOutPutDir("/home/user/mivora");

    {
        vek::TAppSettings settings(path("defaults.ini"));
        settings.SetOutPutDir("/home/user/mivora");
        for (const int code : {1, 0, 2102, 2201, 2800}) {
            vek::TProfileParamWriter(settings.Ini(), format, code).WriteDefaults();
        }
    }

    {
        vek::TAppSettings settings(path("worked.ini"));
        settings.SetOutPutDir("/home/user/mivora");
        settings.SetFormatCode("2201");
        settings.SetFormatName("DVD - PAL MPEG-2 Moive (*.mpg)");
        settings.SetCodecThreads(2);
        settings.SetSimultaneousJobs(2);
        settings.SetCategoryCollapsed(0, true);
        settings.SetCategoryCollapsed(22, false);
        vek::TProfileParamWriter dvd(settings.Ini(), format, 2201);
        dvd.WriteDefaults();
        dvd.SetVideoSize("721x575");
        dvd.SelectZoom(1);
        vek::TProfileParamWriter h264(settings.Ini(), format, 1);
        h264.WriteDefaults();
        h264.SetVideoSize("as source");
        h264.SetVideoBitRate("as source");
        h264.SetAudioBitRate("12.2");
        h264.SelectZoom(2);
        vek::TProfileParamWriter audio(settings.Ini(), format, 2800);
        audio.WriteDefaults();
        audio.SetSampleRate("48000");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vekfuzz_seeds OUTFOLDER\n");
        return 2;
    }
    try {
        const fs::path out = argv[1];
        WriteMedia(out / "media");
        WriteDvdSeeds(out / "dvd");
        WriteSettings(out / "settings");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vekfuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Writes the fuzzers' binary seeds at run time: a few-frame clip in several containers for
// the probe and OpenInputFile targets, and the IFO files of the fuzz disc (each behind the
// byte that picks it) for the DVD title target.
//   vekfuzz_seeds OUTFOLDER   -> OUTFOLDER/media/*, OUTFOLDER/dvd/*
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzDvd.h"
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
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vekfuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}

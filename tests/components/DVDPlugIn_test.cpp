// The DVD plug-in binding: loading libdvddec.so at run time, its four operations and the
// "opendvd:" input read by the media libraries through the library file opener.
#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "components/DVDPlugIn.h"
#include "media/AssertionFailure.h"
#include "media/FFmpegApi.h"
#include "media/FFmpegLoader.h"
#include "media/LibraryFileOpener.h"
#include "platform/ProgramFolder.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/TempDir.h"

namespace {

// The build puts the plug-in into LibAV beside the test programs, as beside the program.
std::string PlugInFolder() { return vek::ProgramFolder() + "LibAV"; }

std::string InputName(const std::string& path, int titleIndex, int from, int to, int audio, int subtitle)
{
    // snprintf truncates a name longer than 1024 bytes instead of overflowing; titleIndex is
    // zero-based here and is passed as titleIndex + 1, so index 0 becomes "Title=1", while the two
    // trailing format arguments are always 2 and 0 in these tests.
    char name[1024];
    std::snprintf(name, sizeof name, vek::DVDInputNameFormat, path.c_str(), titleIndex + 1, from, to, audio, subtitle,
                  2, 0);
    return name;
}

// Stream counts per media type, plus the id and channel count of the last audio stream counted, so
// AudioId and AudioChannels are only meaningful when Audio is 1; VideoSeconds spans the video
// packets actually read.
struct TStreamSummary {
    int Video = 0;
    int Audio = 0;
    int Subtitle = 0;
    int AudioId = 0;
    int AudioChannels = 0;
    double VideoSeconds = 0.0;
};

// Opens a library name through the opener and reads every packet.
TStreamSummary Demux(const std::string& name, int* error = nullptr)
{
    TStreamSummary s;
    AVFormatContext* ctx = nullptr;
    // The code is handed back through error before it is checked, so a caller sees the negative
    // result even though the summary comes back all zero.
    const int rc = vek::OpenLibraryInput(&ctx, name, nullptr, nullptr);
    if (error) {
        *error = rc;
    }
    if (rc < 0) {
        return s;
    }
    // Stream info is probed first so codec parameters such as the channel layout are filled before
    // they are counted below.
    EXPECT_GE(ff::avformat_find_stream_info(ctx, nullptr), 0);
    AVPacket* packet = ff::av_packet_alloc();
    // Starting first at the largest double and last at the lowest lets the first timed video
    // packet set both; with no such packet last stays below first and VideoSeconds falls to 0.
    double first = std::numeric_limits<double>::max();
    double last = std::numeric_limits<double>::lowest();
    while (ff::av_read_frame(ctx, packet) >= 0) {
        const AVStream* st = ctx->streams[packet->stream_index];
        // Only video packets that carry a pts count, and the end includes the packet duration:
        // with time base 1/90000, pts 180000 and duration 3600 give an end of 2.04 s.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && packet->pts != AV_NOPTS_VALUE) {
            const double tb = av_q2d(st->time_base);
            first = std::min(first, packet->pts * tb);
            last = std::max(last, (packet->pts + packet->duration) * tb);
        }
        // Each packet is unreferenced so the single allocated packet is reused on the next read.
        ff::av_packet_unref(packet);
    }
    ff::av_packet_free(&packet);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters* p = ctx->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++s.Video;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++s.Audio;
            s.AudioId = ctx->streams[i]->id;
            s.AudioChannels = p->ch_layout.nb_channels;
        } else if (p->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            ++s.Subtitle;
        }
    }
    // For example first 0.0 and last 2.04 give 2.04 s; an empty or untimed read gives 0.0.
    s.VideoSeconds = last > first ? last - first : 0.0;
    // Closed through the opener's own close call, pairing with OpenLibraryInput.
    vek::CloseLibraryInput(&ctx);
    return s;
}

TEST(DVDPlugInLoad, FolderWithoutThePlugInFailsWithTheLibraryText)
{
    // Loaded state outlives a test, so every load test starts from unloaded.
    vek::UnloadDVDPlugIn();
    vektest::TTempDir empty;
    EXPECT_FALSE(vek::LoadDVDPlugIn(empty.Path().string(), ""));
    EXPECT_FALSE(vek::DVDPlugInLoaded());
    const std::string expected = "Load library " + empty.Path().string() + "/libdvddec.so error: ";
    EXPECT_EQ(vek::DVDPlugInLastError().rfind(expected, 0), 0u) << vek::DVDPlugInLastError();
    EXPECT_GT(vek::DVDPlugInLastError().size(), expected.size()); // the system's own text follows
}

TEST(DVDPlugInLoad, LibraryWithoutTheEntryPointsFailsWithTheFunctionText)
{
    vek::UnloadDVDPlugIn();
    // Any shared library that is not the plug-in: the C library under the plug-in's name.
    Dl_info libc{};
    // dladdr names the file of the shared object holding printf, the C library, which opens but
    // has no DVDInitialize.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::printf), &libc), 0);
    vektest::TTempDir folder;
    std::filesystem::create_symlink(libc.dli_fname, folder / "libdvddec.so");
    EXPECT_FALSE(vek::LoadDVDPlugIn(folder.Path().string() + "/", ""));
    const std::string expected = "Load function DVDInitialize@" + folder.Path().string() + "/libdvddec.so error: ";
    EXPECT_EQ(vek::DVDPlugInLastError().rfind(expected, 0), 0u) << vek::DVDPlugInLastError();
    EXPECT_FALSE(vek::DVDPlugInLoaded());
}

TEST(DVDPlugInLoad, RefusedInitialisationLeavesNothingLoadedAndMayBeRetried)
{
    vek::UnloadDVDPlugIn();
    // The plug-in itself refuses the unknown option; the assertion that follows shows a refused
    // initialisation leaves the operations unusable.
    EXPECT_FALSE(vek::LoadDVDPlugIn(PlugInFolder(), "no-such-option"));
    EXPECT_FALSE(vek::DVDPlugInLoaded());
    EXPECT_EQ(vek::DVDPlugInLastError(), "Initialize DVD plug-in error: Unknown DVD plug-in option 'no-such-option'");
    EXPECT_THROW(vek::EnumDVDTitles("/"), vek::EAssertionFailed);

    ASSERT_TRUE(vek::LoadDVDPlugIn(PlugInFolder(), "")) << vek::DVDPlugInLastError();
    EXPECT_TRUE(vek::DVDPlugInLoaded());
    // Loaded stays loaded, whatever a later call names.
    EXPECT_TRUE(vek::LoadDVDPlugIn("/nowhere", "no-such-option"));
}

TEST(DVDPlugInLoad, OperationsAssertWhileNotLoaded)
{
    vek::UnloadDVDPlugIn();
    TDVDTitleInfo info;
    const TDVDParams params{};
    try {
        vek::EnumDVDTitles("/");
        // Reached only when EnumDVDTitles returns instead of throwing.
        FAIL() << "no assertion";
    } catch (const vek::EAssertionFailed& e) {
        EXPECT_STREQ(e.what(), "DVD plug-in library is not loaded.");
    }
    EXPECT_THROW(vek::GetDVDTitle(0, info), vek::EAssertionFailed);
    EXPECT_THROW(vek::SetDVDParams(params), vek::EAssertionFailed);
    // Without the plug-in there is no "opendvd:" input either.
    ASSERT_TRUE(vek::FFmpegLoader().Load(vek::ConverterLibSet)) << vek::FFmpegLoader().LastError();
    int error = 0;
    Demux("opendvd:/nowhere|Title=1", &error);
    EXPECT_LT(error, 0);
}

TEST(DVDPlugInFormatName, NamesEveryCode)
{
    // Codes 1 to 7 have names; 0 and the out-of-range 8 and -1 all give "Unknown".
    const std::vector<std::pair<int, const char*>> names = {
        {0, "Unknown"}, {1, "MPEG-1"}, {2, "MPEG-2"}, {3, "MPA"}, {4, "AC3"},
        {5, "DTS"},     {6, "LPCM"},   {7, "SUB"},    {8, "Unknown"}, {-1, "Unknown"},
    };
    for (const auto& [code, name] : names) {
        EXPECT_EQ(vek::DVDFormatName(code), name) << code;
    }
}

class DVDPlugInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A non-empty result names the missing tools and skips the test with that text.
        const std::string missing = vektest::MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_TRUE(vek::LoadDVDPlugIn(PlugInFolder(), "")) << vek::DVDPlugInLastError();
        ASSERT_TRUE(vek::FFmpegLoader().Load(vek::ConverterLibSet)) << vek::FFmpegLoader().LastError();
        folder_ = vektest::SharedTestDvd().Folder.string();
    }
    std::string folder_;
};

TEST_F(DVDPlugInTest, ListsTheTitlesOfFolderAndImageAlike)
{
    // The same expectations hold for the disc folder and its image.
    for (const std::string& path : {folder_, vektest::SharedTestDvd().Iso.string()}) {
        SCOPED_TRACE(path);
        // EnumDVDTitles returns the title count, after which GetDVDTitle takes zero-based indexes
        // 0 to 2.
        ASSERT_EQ(vek::EnumDVDTitles(path), 3) << vek::DVDPlugInLastError();
        TDVDTitleInfo info;
        ASSERT_TRUE(vek::GetDVDTitle(0, info));
        EXPECT_NEAR(info.Duration, 3.0, 0.5);
        EXPECT_EQ(vek::DVDFormatName(info.VideoFormat), "MPEG-2");
        EXPECT_EQ(info.Width, 720);
        EXPECT_EQ(info.Height, 576);
        ASSERT_EQ(info.AudioCount, 2);
        EXPECT_EQ(info.Audio[0].StreamID, 0xC0);
        EXPECT_STREQ(info.Audio[0].Language, "English");
        EXPECT_EQ(info.Audio[1].StreamID, 0xC1);
        EXPECT_STREQ(info.Audio[1].Language, "German");
        EXPECT_EQ(vek::DVDFormatName(info.Audio[1].FormatCode), "MPA");
        ASSERT_EQ(info.SubtitleCount, 1);
        EXPECT_EQ(info.Subtitle[0].StreamID, 0x20);
        EXPECT_STREQ(info.Subtitle[0].Name, "French");
        EXPECT_EQ(vek::DVDFormatName(info.Subtitle[0].FormatCode), "SUB");
        EXPECT_EQ(info.ChapterCount, 3);
        // The third title has a different picture size and a single chapter.
        ASSERT_TRUE(vek::GetDVDTitle(2, info));
        EXPECT_EQ(info.Width, 352);
        EXPECT_EQ(info.Height, 288);
        EXPECT_EQ(info.ChapterCount, 1);
    }
}

TEST_F(DVDPlugInTest, RejectedIndexLeavesTheRecordZeroed)
{
    ASSERT_EQ(vek::EnumDVDTitles(folder_), 3);
    TDVDTitleInfo info;
    // Filling with 0x77 lets a zeroed record be told apart from one left untouched.
    std::memset(&info, 0x77, sizeof info);
    // Index 3 is one past the last of the three titles.
    EXPECT_FALSE(vek::GetDVDTitle(3, info));
    const std::vector<unsigned char> zero(sizeof info, 0);
    EXPECT_EQ(std::memcmp(&info, zero.data(), sizeof info), 0);
}

TEST_F(DVDPlugInTest, NoDiscKeepsThePlugInsReason)
{
    // Any result below 1 means no titles; the plug-in's own reason is kept in the last error.
    EXPECT_LT(vek::EnumDVDTitles("/nonexistent/disc"), 1);
    EXPECT_NE(vek::DVDPlugInLastError().find("does not exist"), std::string::npos) << vek::DVDPlugInLastError();
}

// Title index 0 is "Title=1": chapters 2-3 with the second audio and no subtitle.
TEST_F(DVDPlugInTest, OpenDvdNameReadsTheChosenChaptersAndStreams)
{
    // Chapters 2 to 3 of the first title give about 2 s of video.
    const TStreamSummary s = Demux(InputName(folder_, 0, 2, 3, 0xC1, 0));
    EXPECT_NEAR(s.VideoSeconds, 2.0, 0.5);
    EXPECT_EQ(s.Video, 1);
    ASSERT_EQ(s.Audio, 1);
    // The demuxed stream id is 0x100 plus the DVD stream ID: 0xC1 becomes 0x1C1.
    EXPECT_EQ(s.AudioId, 0x1C1);
    EXPECT_EQ(s.AudioChannels, 1); // the German track is the mono one
    EXPECT_EQ(s.Subtitle, 0);

    // A range of 0 to 99 runs past the last chapter and yields the whole title of about 3 s.
    const TStreamSummary withSubtitle = Demux(InputName(folder_, 0, 0, 99, 0xC0, 0x20));
    EXPECT_NEAR(withSubtitle.VideoSeconds, 3.0, 0.5);
    EXPECT_EQ(withSubtitle.AudioId, 0x1C0);
    EXPECT_EQ(withSubtitle.AudioChannels, 2);
    EXPECT_EQ(withSubtitle.Subtitle, 1);
}

// The player's form: the folder alone after SetDVDParams.
TEST_F(DVDPlugInTest, BareNameUsesTheParametersSet)
{
    // A bare prefix plus folder takes title, chapters and streams from the last SetDVDParams call.
    vek::SetDVDParams(TDVDParams{3, 0, 99, 0xC0, 0, 2, 0});
    const TStreamSummary s = Demux(vek::DVDInputPrefix + folder_);
    EXPECT_NEAR(s.VideoSeconds, 2.0, 0.5);
    EXPECT_EQ(s.Audio, 1);
    vek::SetDVDParams(TDVDParams{1, 3, 3, 0, 0, 2, 0});
    const TStreamSummary last = Demux(vek::DVDInputPrefix + folder_);
    EXPECT_NEAR(last.VideoSeconds, 1.0, 0.5);
    // The second parameter set has audio 0, and no audio stream is produced.
    EXPECT_EQ(last.Audio, 0);
}

TEST_F(DVDPlugInTest, BadNamesFailToOpen)
{
    // A title beyond the three and an audio ID the title lacks both give EINVAL; a missing disc
    // gives ENOENT.
    const std::vector<std::pair<std::string, int>> names = {
        {InputName(folder_, 5, 0, 99, 0xC0, 0), AVERROR(EINVAL)},
        {InputName(folder_, 0, 0, 99, 0xC7, 0), AVERROR(EINVAL)},
        {InputName("/nonexistent/disc", 0, 0, 99, 0xC0, 0), AVERROR(ENOENT)},
    };
    for (const auto& [name, code] : names) {
        int error = 0;
        // Only the open result matters here; the summary is discarded.
        Demux(name, &error);
        EXPECT_EQ(error, code) << name;
    }
}

} // namespace

// "opendvd:" streams read through the plug-in's C interface and demuxed by the libraries.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugins/dvddec/dvddec.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/plugins/DvdStreamDemux.h"

namespace {

// Deleter for TStreamPtr; unique_ptr calls it only for a non-null stream.
struct TStreamClose {
    void operator()(TDVDStream* s) const noexcept { DVDStreamClose(s); }
};
using TStreamPtr = std::unique_ptr<TDVDStream, TStreamClose>;

// Builds a full name with every key, with AudioChannels=2 and Deinterlace=0 fixed. Name("/d", 1,
// 2, 3, 0xC1, 0) gives
// "opendvd:/d|Title=1,FromChapter=2,ToChapter=3,AudioID=193,SubtitleID=0,AudioChannels=2,Deinterlace=0",
// with the hex id printed in decimal.
std::string Name(const std::string& path, int title, int from, int to, int audio, int subtitle)
{
    char params[200];
    std::snprintf(params, sizeof params,
                  "|Title=%d,FromChapter=%d,ToChapter=%d,AudioID=%d,SubtitleID=%d,AudioChannels=2,Deinterlace=0",
                  title, from, to, audio, subtitle);
    return "opendvd:" + path + params;
}

// The default chunk of 5000 bytes is not a multiple of the 2048-byte pack, so reads end inside
// packs. The loop stops at the first result not above 0, and any value other than 0 there fails
// the test.
std::vector<std::uint8_t> ReadToEnd(TDVDStream* s, int chunk = 5000)
{
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> buffer(static_cast<size_t>(chunk));
    for (;;) {
        const int n = DVDStreamRead(s, buffer.data(), chunk);
        if (n <= 0) {
            EXPECT_EQ(n, 0) << DVDGetLastError();
            break;
        }
        data.insert(data.end(), buffer.begin(), buffer.begin() + n);
    }
    return data;
}

class DvdStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = vektest::MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_EQ(DVDInitialize(""), 1);
        folder_ = vektest::SharedTestDvd().Folder.string();
    }

    // error starts at 1, so the check proves the call wrote 0. A null stream is still returned
    // after the failed expectation, and callers assert before using it.
    TStreamPtr Open(const std::string& name)
    {
        int error = 1;
        TStreamPtr s(DVDStreamOpen(name.c_str(), &error));
        EXPECT_TRUE(s) << name << ": " << DVDGetLastError();
        EXPECT_EQ(error, 0);
        return s;
    }

    std::string folder_;
};

// Seconds is the expected video span. AudioId and AudioChannels apply to the single audio stream,
// which the demuxer lists at 0x100 above the id asked for: 0xC1 becomes 0x1C1.
struct TStreamCase {
    const char* Label;
    int Title, From, To, Audio, Subtitle;
    double Seconds;
    int AudioStreams;
    int AudioId;        // the demuxer's id of the one audio stream
    int AudioChannels;
    int Subtitles;
};

void PrintTo(const TStreamCase& c, std::ostream* os) { *os << c.Label; }

class DvdStreamSelection : public DvdStreamTest, public ::testing::WithParamInterface<TStreamCase> {};

// The delivered range has the chapters' length, and exactly the chosen streams.
TEST_P(DvdStreamSelection, DeliversTheChaptersAndStreamsAskedFor)
{
    const TStreamCase& c = GetParam();
    TStreamPtr s = Open(Name(folder_, c.Title, c.From, c.To, c.Audio, c.Subtitle));
    ASSERT_TRUE(s);
    const vektest::TDemuxResult r = vektest::DemuxDvdStream(s.get());
    // Half a second of slack around the length of the chosen chapters.
    EXPECT_NEAR(r.VideoSeconds, c.Seconds, 0.5);
    EXPECT_EQ(r.Count("video"), 1);
    ASSERT_EQ(r.Count("audio"), c.AudioStreams);
    for (const vektest::TDemuxedStream& st : r.Streams) {
        if (st.Type == "audio") {
            EXPECT_EQ(st.Id, c.AudioId);
            EXPECT_EQ(st.Codec, "mp2");
            EXPECT_EQ(st.Channels, c.AudioChannels);
        }
        if (st.Type == "subtitle") {
            // Subtitle ids are listed as asked for: 0x20 in the name is 0x20 in the demuxer.
            EXPECT_EQ(st.Id, c.Subtitle);
            EXPECT_EQ(st.Codec, "dvd_subtitle");
        }
    }
    EXPECT_EQ(r.Count("subtitle"), c.Subtitles);
}

// In NoAudio, AudioID 0 drops all audio, so no audio stream is listed and the expected id and
// channels go unchecked. DefaultAudioIsTheFirst passes AudioID -1 and gets 0x1C0. Its range, title
// 2 from chapter 2 with ToChapter 0, is one second long.
INSTANTIATE_TEST_SUITE_P(Ranges, DvdStreamSelection,
    ::testing::Values(
        TStreamCase{"Chapters2To3SecondAudio", 1, 2, 3, 0xC1, 0, 2.0, 1, 0x1C1, 1, 0},
        TStreamCase{"WholeTitleFirstAudioAndSubtitle", 1, 0, 99, 0xC0, 0x20, 3.0, 1, 0x1C0, 2, 1},
        TStreamCase{"FirstChapterOnly", 1, 1, 1, 0xC0, 0, 1.0, 1, 0x1C0, 2, 0},
        TStreamCase{"NoAudio", 2, 1, 2, 0, 0, 2.0, 0, 0, 0, 0},
        TStreamCase{"DefaultAudioIsTheFirst", 2, 2, 0, -1, 0, 1.0, 1, 0x1C0, 2, 0},
        TStreamCase{"SecondTitleSet", 3, 1, 1, 0xC0, 0, 2.0, 1, 0x1C0, 2, 0}),
    [](const ::testing::TestParamInfo<TStreamCase>& info) { return std::string(info.param.Label); });

// ChapterStarts are in ms from the range's own start, not from the title's.
struct TInfoCase {
    const char* Label;
    int Title, From, To, Audio, Subtitle;
    std::vector<std::uint32_t> ChapterStarts; // ms
    std::uint32_t Duration;                   // ms
    const char* AudioLang;
    const char* SubtitleLang;
};

void PrintTo(const TInfoCase& c, std::ostream* os) { *os << c.Label; }

class DvdStreamInfo : public DvdStreamTest, public ::testing::WithParamInterface<TInfoCase> {};

// The range's chapters count from its own start; the languages are those of the streams
// delivered.
TEST_P(DvdStreamInfo, NamesTheRangesChaptersAndTheStreamsLanguages)
{
    const TInfoCase& c = GetParam();
    TStreamPtr s = Open(Name(folder_, c.Title, c.From, c.To, c.Audio, c.Subtitle));
    ASSERT_TRUE(s);
    TDVDStreamInfo info;
    // Filling the struct with 0xAB makes any field the call leaves unset show up as a wrong value.
    // The empty language codes then prove that the call writes their terminator.
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(DVDStreamGetInfo(s.get(), &info), 1);
    ASSERT_EQ(info.ChapterCount, static_cast<int>(c.ChapterStarts.size()));
    for (size_t k = 0; k < c.ChapterStarts.size(); ++k) {
        // 40 ms of slack is one frame at 25 frames per second.
        EXPECT_NEAR(info.ChapterStart[k], c.ChapterStarts[k], 40) << "chapter " << k + 1;
    }
    EXPECT_NEAR(info.Duration, c.Duration, 40);
    EXPECT_EQ(info.AudioID, c.Audio);
    EXPECT_STREQ(info.AudioLangCode, c.AudioLang);
    EXPECT_EQ(info.SubtitleID, c.Subtitle);
    EXPECT_STREQ(info.SubtitleLangCode, c.SubtitleLang);
    EXPECT_EQ(info.Width, 720);
    EXPECT_EQ(info.Height, 576);
    EXPECT_EQ(info.PaletteValid, 1);
}

// Chapters2To3SecondAudio shows the renumbering: chapter 2 starts at 0 and chapter 3 at 1000, and
// audio 0xC1 reports its own language. With SubtitleID 0, the subtitle language is empty.
INSTANTIATE_TEST_SUITE_P(Ranges, DvdStreamInfo,
    ::testing::Values(
        TInfoCase{"WholeTitle", 1, 0, 99, 0xC0, 0x20, {0, 1000, 2000}, 3000, "en", "fr"},
        TInfoCase{"Chapters2To3SecondAudio", 1, 2, 3, 0xC1, 0x20, {0, 1000}, 2000, "de", "fr"},
        TInfoCase{"LastChapterNoSubtitle", 1, 3, 3, 0xC0, 0, {0}, 1000, "en", ""},
        TInfoCase{"NoAudio", 2, 1, 2, 0, 0, {0, 1000}, 2000, "", ""}),
    [](const ::testing::TestParamInfo<TInfoCase>& info) { return std::string(info.param.Label); });

// A null stream and a null info are each refused with 0.
TEST_F(DvdStreamTest, InfoOfNoStreamIsRefused)
{
    TDVDStreamInfo info{};
    EXPECT_EQ(DVDStreamGetInfo(nullptr, &info), 0);
    TStreamPtr s = Open(Name(folder_, 1, 0, 99, 0xC0, 0));
    ASSERT_TRUE(s);
    EXPECT_EQ(DVDStreamGetInfo(s.get(), nullptr), 0);
}

TEST_F(DvdStreamTest, SizeIsWholePacksAndEveryPackIsThere)
{
    ASSERT_EQ(DVDEnumTitle(folder_.c_str()), 3);
    TDVDTitleInfo info;
    ASSERT_EQ(DVDGetTitle(0, &info), 1);
    TStreamPtr whole = Open(Name(folder_, 1, 0, 99, 0xC0, 0));
    ASSERT_TRUE(whole);
    // The size is the title's sector count times 2048, so 150 sectors give 307200 bytes. Reading
    // to the end must return exactly that many bytes.
    EXPECT_EQ(DVDStreamSize(whole.get()), static_cast<std::int64_t>(info.Sectors) * 2048);
    const std::vector<std::uint8_t> data = ReadToEnd(whole.get());
    ASSERT_EQ(static_cast<std::int64_t>(data.size()), DVDStreamSize(whole.get()));
    // Every 2048-byte step must start with the MPEG pack start code 00 00 01 BA, so no pack is cut
    // or shifted.
    for (size_t pack = 0; pack < data.size(); pack += 2048) {
        ASSERT_EQ(std::memcmp(&data[pack], "\x00\x00\x01\xBA", 4), 0) << "pack " << pack / 2048;
    }
    // A later chapter range is a strict part of the whole.
    TStreamPtr tail = Open(Name(folder_, 1, 2, 3, 0xC0, 0));
    ASSERT_TRUE(tail);
    EXPECT_GT(DVDStreamSize(tail.get()), 0);
    EXPECT_LT(DVDStreamSize(tail.get()), DVDStreamSize(whole.get()));
}

// Dropped packets become padding of the same size: nothing else in the pack moves.
TEST_F(DvdStreamTest, DroppedStreamsBecomePaddingInPlace)
{
    TStreamPtr all = Open(Name(folder_, 1, 0, 99, 0xC0, 0x20));
    TStreamPtr none = Open(Name(folder_, 1, 0, 99, 0, 0));
    ASSERT_TRUE(all && none);
    const std::vector<std::uint8_t> a = ReadToEnd(all.get());
    const std::vector<std::uint8_t> b = ReadToEnd(none.get());
    ASSERT_EQ(a.size(), b.size());
    int dropped = 0;
    // Both reads have the same length, so an offset means the same place in each. Where a start
    // code in the full stream carries a different id in the reduced one, the reduced id must be
    // 0xBE, the MPEG padding stream.
    for (size_t i = 0; i + 4 <= a.size(); ++i) {
        if (a[i] == 0 && a[i + 1] == 0 && a[i + 2] == 1 && a[i + 3] != b[i + 3]) {
            EXPECT_EQ(b[i + 3], 0xBE) << "offset " << i;
            ++dropped;
        }
    }
    EXPECT_GT(dropped, 0);
    // No start code in the reduced stream may carry an id in the MPEG audio range 0xC0 to 0xDF.
    for (size_t i = 0; i + 4 <= b.size(); ++i) {
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
            EXPECT_FALSE(b[i + 3] >= 0xC0 && b[i + 3] <= 0xDF) << "audio left at offset " << i;
        }
    }
}

TEST_F(DvdStreamTest, SeekingByBytePositionReadsTheSameBytes)
{
    TStreamPtr s = Open(Name(folder_, 1, 2, 3, 0xC1, 0));
    ASSERT_TRUE(s);
    const std::vector<std::uint8_t> whole = ReadToEnd(s.get());
    const std::int64_t size = DVDStreamSize(s.get());
    ASSERT_EQ(static_cast<std::int64_t>(whole.size()), size);
    struct TSeek {
        std::int64_t Offset;
        int Whence;
        std::int64_t Expected;
    };
    // Each case reads up to 3000 bytes after the seek and compares them with the same offset of
    // the full read.
    const TSeek seeks[] = {
        {0, SEEK_SET, 0},          {size / 2 + 7, SEEK_SET, size / 2 + 7}, {-100, SEEK_END, size - 100},
        {2047, SEEK_SET, 2047},    {70000, SEEK_SET, 70000},               {-1, SEEK_CUR, 69999},
    };
    for (const TSeek& k : seeks) {
        const std::int64_t at = DVDStreamSeek(s.get(), k.Offset, k.Whence);
        ASSERT_EQ(at, k.Expected) << k.Offset << "/" << k.Whence;
        std::vector<std::uint8_t> got(3000);
        const int n = DVDStreamRead(s.get(), got.data(), static_cast<int>(got.size()));
        // Near the end fewer bytes come back: at size - 100 the read returns 100.
        const std::int64_t want = std::min<std::int64_t>(3000, size - at);
        ASSERT_EQ(n, want);
        EXPECT_EQ(std::memcmp(got.data(), whole.data() + at, static_cast<size_t>(n)), 0) << "at " << at;
        // Seeking back to at after each read makes the next SEEK_CUR relative to the seek, not to
        // the read. After a seek to 70000 and a 3000-byte read, -1 from the current position lands
        // on 69999.
        DVDStreamSeek(s.get(), at, SEEK_SET);
    }
    // A negative target and the unknown whence 42 are refused with -EINVAL. Targets at or past the
    // end are accepted, and reads there return 0.
    EXPECT_EQ(DVDStreamSeek(s.get(), -1, SEEK_SET), -EINVAL);
    EXPECT_EQ(DVDStreamSeek(s.get(), 0, 42), -EINVAL);
    ASSERT_EQ(DVDStreamSeek(s.get(), size, SEEK_SET), size);
    std::uint8_t byte = 0;
    EXPECT_EQ(DVDStreamRead(s.get(), &byte, 1), 0);
    ASSERT_EQ(DVDStreamSeek(s.get(), size + 10, SEEK_SET), size + 10);
    EXPECT_EQ(DVDStreamRead(s.get(), &byte, 1), 0);
}

// Audio is muxed ahead of the video: a range starting in a later cell must not open with
// audio from before its first picture, and dropping it must not change the size.
TEST_F(DvdStreamTest, LaterRangeStartsItsAudioWithItsFirstPicture)
{
    TStreamPtr whole = Open(Name(folder_, 1, 0, 99, 0xC0, 0));
    TStreamPtr head = Open(Name(folder_, 1, 1, 1, 0xC0, 0));
    TStreamPtr tail = Open(Name(folder_, 1, 2, 3, 0xC0, 0x20));
    ASSERT_TRUE(whole && head && tail);
    // The head ends with the packs that carry its last pictures' sound (see below); the
    // tail starts at its first cell.
    EXPECT_GE(DVDStreamSize(head.get()) + DVDStreamSize(tail.get()), DVDStreamSize(whole.get()));
    // The tail is read to its end here, which is why the loop below seeks each stream back to 0
    // before demuxing it.
    EXPECT_EQ(static_cast<std::int64_t>(ReadToEnd(tail.get()).size()), DVDStreamSize(tail.get()));

    for (TDVDStream* s : {tail.get(), whole.get()}) {
        ASSERT_EQ(DVDStreamSeek(s, 0, SEEK_SET), 0);
        const vektest::TDemuxResult r = vektest::DemuxDvdStream(s);
        ASSERT_GE(r.FirstVideo, 0.0);
        ASSERT_GE(r.FirstAudio, 0.0);
        ASSERT_GT(r.AudioFrame, 0.0);
        // Audio may start at most one audio frame before the first picture. With FirstVideo 1.0
        // and AudioFrame 0.02, FirstAudio must be 0.98 or later, for the range and for the whole
        // title alike.
        EXPECT_GE(r.FirstAudio, r.FirstVideo - r.AudioFrame) << (s == tail.get() ? "chapters 2-3" : "whole title");
        if (s == tail.get()) {
            // The range itself: its pictures start 1 s into the title, its audio with them.
            EXPECT_NEAR(r.FirstAudio, r.FirstVideo, 0.1);
            EXPECT_NEAR(r.VideoSeconds, 2.0, 0.1);
        }
    }
}

// The sound of the last pictures is muxed after them: a range that ends before the title's
// end must still carry it, and nothing else of the next chapter.
TEST_F(DvdStreamTest, EarlierRangeEndsItsAudioWithItsLastPicture)
{
    TStreamPtr whole = Open(Name(folder_, 1, 0, 99, 0xC0, 0));
    TStreamPtr head = Open(Name(folder_, 1, 1, 1, 0xC0, 0x20));
    TStreamPtr middle = Open(Name(folder_, 1, 2, 2, 0xC1, 0));
    TStreamPtr twoChapters = Open(Name(folder_, 1, 1, 2, 0xC0, 0));
    ASSERT_TRUE(whole && head && middle && twoChapters);
    EXPECT_EQ(static_cast<std::int64_t>(ReadToEnd(head.get()).size()), DVDStreamSize(head.get()));
    // Part of the next chapter's packs, not all of them.
    EXPECT_LT(DVDStreamSize(head.get()), DVDStreamSize(twoChapters.get()));

    const vektest::TDemuxResult all = vektest::DemuxDvdStream(whole.get());
    for (TDVDStream* s : {head.get(), middle.get()}) {
        // head was read to its end above, so it is rewound before demuxing; middle is still at 0,
        // so the seek changes nothing there.
        ASSERT_EQ(DVDStreamSeek(s, 0, SEEK_SET), 0);
        const vektest::TDemuxResult r = vektest::DemuxDvdStream(s);
        const char* which = s == head.get() ? "chapter 1" : "chapter 2";
        ASSERT_GT(r.AudioFrame, 0.0) << which;
        EXPECT_NEAR(r.VideoSeconds, 1.0, 0.1) << which;
        // The sound must end within one audio frame plus 10 ms of the last picture's end and must
        // span about the range's one second. The next chapter's sound is then neither cut short
        // nor carried along.
        EXPECT_NEAR(r.AudioEnd, r.VideoEnd, r.AudioFrame + 0.01) << which;
        EXPECT_NEAR(r.AudioEnd - r.FirstAudio, 1.0, r.AudioFrame + 0.05) << which;
        EXPECT_EQ(r.Count("audio"), 1) << which;
    }
    // The whole title is as it was: its sound ends with its pictures.
    EXPECT_NEAR(all.AudioEnd, all.VideoEnd, all.AudioFrame + 0.01);
}

// Time counts from the range's first picture, and Hide from the subpicture's own time. Show is
// expected to be 0 in every case.
struct TSubpictureCase {
    const char* Label;
    int From, To;
    double Time; // s after the range's first picture
    double Hide; // s after the subpicture's time
};

void PrintTo(const TSubpictureCase& c, std::ostream* os) { *os << c.Label; }

class DvdStreamSubpicture : public DvdStreamTest, public ::testing::WithParamInterface<TSubpictureCase> {};

// Title 1's subpicture shows from 0.5 s to 2.5 s; its data lies in the first chapter (0-1 s).
// A range shows it for the part of its time that falls in the range: one that starts while it
// shows opens with it, one that ends before it hides ends it.
TEST_P(DvdStreamSubpicture, ShowsWhatIsOnScreenAtTheRangeStart)
{
    const TSubpictureCase& c = GetParam();
    TStreamPtr s = Open(Name(folder_, 1, c.From, c.To, 0xC0, 0x20));
    ASSERT_TRUE(s);
    const vektest::TDemuxResult r = vektest::DemuxDvdStream(s.get());
    ASSERT_EQ(r.Count("subtitle"), 1);
    ASSERT_EQ(r.Subtitles.size(), 1u);
    const vektest::TDemuxedSubtitle& sub = r.Subtitles[0];
    EXPECT_NEAR(sub.Time - r.FirstVideo, c.Time, 0.02);
    EXPECT_NEAR(sub.Show, 0.0, 0.001);
    EXPECT_NEAR(sub.Hide, c.Hide, 0.02);
    // The stream is still whole packs that read back the same after a seek.
    const std::int64_t size = DVDStreamSize(s.get());
    // Cutting the subpicture to the range must still leave whole packs: a size that is a multiple
    // of 2048 and a pack start code every 2048 bytes.
    EXPECT_EQ(size % 2048, 0);
    ASSERT_EQ(DVDStreamSeek(s.get(), 0, SEEK_SET), 0);
    const std::vector<std::uint8_t> whole = ReadToEnd(s.get());
    ASSERT_EQ(static_cast<std::int64_t>(whole.size()), size);
    for (size_t pack = 0; pack < whole.size(); pack += 2048) {
        ASSERT_EQ(std::memcmp(&whole[pack], "\x00\x00\x01\xBA", 4), 0) << "pack " << pack / 2048;
    }
    // Offset 1000 lies inside the first pack, and the 5000 bytes read from it cross pack borders.
    // They must match the full read.
    ASSERT_EQ(DVDStreamSeek(s.get(), 1000, SEEK_SET), 1000);
    std::vector<std::uint8_t> part(5000);
    ASSERT_EQ(DVDStreamRead(s.get(), part.data(), 5000), 5000);
    EXPECT_EQ(std::memcmp(part.data(), whole.data() + 1000, 5000), 0);
}

// The subpicture shows from 0.5 s to 2.5 s, and each chapter lasts one second. Chapters 2 to 3
// cover 1 to 3 s, so the subpicture opens the range at 0.0 and hides 1.5 s later. Chapter 3 (2 to
// 3 s) hides it after 0.5, and chapter 2 at its own end after 1.0. Chapters 1 to 2 keep the time
// of 0.5 and hide it at 2.0, which is 1.5 later. Chapter 1 hides it at 1.0, 0.5 later.
INSTANTIATE_TEST_SUITE_P(Title1, DvdStreamSubpicture,
    ::testing::Values(TSubpictureCase{"WholeTitle", 0, 99, 0.5, 2.0},
                      TSubpictureCase{"Chapters2To3", 2, 3, 0.0, 1.5},
                      TSubpictureCase{"Chapter3", 3, 3, 0.0, 0.5},
                      TSubpictureCase{"Chapter2", 2, 2, 0.0, 1.0},
                      TSubpictureCase{"Chapters1To2", 1, 2, 0.5, 1.5},
                      TSubpictureCase{"Chapter1", 1, 1, 0.5, 0.5}),
    [](const ::testing::TestParamInfo<TSubpictureCase>& info) { return std::string(info.param.Label); });

// "opendvd:PATH" alone takes the last DVDSetParam; keys left out of a list take them too.
TEST_F(DvdStreamTest, NameWithoutParametersUsesTheLastSetParam)
{
    // These parameters stay in effect for tests run later in the process. DvdStreamParams and
    // DvdStreamBadName set their own before use.
    const TDVDParams params{1, 2, 3, 0xC1, 0, 2, 0};
    ASSERT_EQ(DVDSetParam(&params), 1);
    TStreamPtr bare = Open("opendvd:" + folder_);
    TStreamPtr explicitName = Open(Name(folder_, 1, 2, 3, 0xC1, 0));
    // A name without the opendvd: prefix is accepted as well. Only ToChapter is given, and the
    // rest comes from the set parameters, so all three streams read the same bytes.
    TStreamPtr partial = Open(folder_ + "|ToChapter=3");
    ASSERT_TRUE(bare && explicitName && partial);
    const std::vector<std::uint8_t> a = ReadToEnd(bare.get());
    EXPECT_EQ(a, ReadToEnd(explicitName.get()));
    EXPECT_EQ(a, ReadToEnd(partial.get()));
    // A null parameter block is refused with 0.
    EXPECT_EQ(DVDSetParam(nullptr), 0);
}

// What the stream was opened with comes back resolved: the delivered chapter range, the
// audio stream passed, and the two values it only carries for the decoding side.
struct TParamsCase {
    const char* Label;
    std::string Params;   // appended to "opendvd:<folder>"; empty: the last DVDSetParam
    TDVDParams Expected;
};

void PrintTo(const TParamsCase& c, std::ostream* os) { *os << c.Label; }

class DvdStreamParams : public DvdStreamTest, public ::testing::WithParamInterface<TParamsCase> {};

TEST_P(DvdStreamParams, ComeBackAsInEffect)
{
    const TParamsCase& c = GetParam();
    // Sets title 2, from chapter 2, ToChapter 0, AudioID -1, one audio channel and Deinterlace 1.
    // The bare name resolves these to chapters 2 to 2 and audio 0xC0.
    const TDVDParams set{2, 2, 0, -1, 0, 1, 1};
    ASSERT_EQ(DVDSetParam(&set), 1);
    TStreamPtr s = Open("opendvd:" + folder_ + c.Params);
    ASSERT_TRUE(s);
    TDVDParams got{};
    ASSERT_EQ(DVDStreamGetParams(s.get(), &got), 1);
    const TDVDParams& e = c.Expected;
    EXPECT_EQ(got.Title, e.Title);
    EXPECT_EQ(got.FromChapter, e.FromChapter);
    EXPECT_EQ(got.ToChapter, e.ToChapter);
    EXPECT_EQ(got.AudioID, e.AudioID);
    EXPECT_EQ(got.SubtitleID, e.SubtitleID);
    EXPECT_EQ(got.AudioChannels, e.AudioChannels);
    EXPECT_EQ(got.Deinterlace, e.Deinterlace);
    EXPECT_EQ(DVDStreamGetParams(s.get(), nullptr), 0);
    EXPECT_EQ(DVDStreamGetParams(nullptr, &got), 0);
    // Puts back the defaults {1, 0, 99, -1, 0, 2, 0}, the same values DvdStreamBadName sets.
    const TDVDParams defaults{1, 0, 99, -1, 0, 2, 0};
    DVDSetParam(&defaults);
}

// OpenRangeAndFirstAudio shows the resolving: FromChapter 0 becomes 1, ToChapter 99 becomes title
// 1's last chapter 3, and AudioID -1 becomes the first audio stream 0xC0. AudioChannels and
// Deinterlace come back as passed.
INSTANTIATE_TEST_SUITE_P(Names, DvdStreamParams,
    ::testing::Values(
        TParamsCase{"FullName", "|Title=1,FromChapter=2,ToChapter=3,AudioID=193,SubtitleID=32,AudioChannels=1,Deinterlace=1",
                    {1, 2, 3, 0xC1, 0x20, 1, 1}},
        TParamsCase{"OpenRangeAndFirstAudio", "|Title=1,FromChapter=0,ToChapter=99,AudioID=-1,SubtitleID=0,AudioChannels=0,Deinterlace=0",
                    {1, 1, 3, 0xC0, 0, 0, 0}},
        TParamsCase{"BareNameTakesTheSetParam", "", {2, 2, 2, 0xC0, 0, 1, 1}}),
    [](const ::testing::TestParamInfo<TParamsCase>& info) { return std::string(info.param.Label); });

struct TBadName {
    const char* Label;
    std::string Params; // appended to "opendvd:<folder>"
    int Error;
    const char* Text;   // part of DVDGetLastError
};

void PrintTo(const TBadName& c, std::ostream* os) { *os << c.Label; }

class DvdStreamBadName : public DvdStreamTest, public ::testing::WithParamInterface<TBadName> {
protected:
    // Bad names leave keys out, and those keys then come from the last DVDSetParam. Resetting the
    // parameters first keeps every case independent of the tests run before it.
    void SetUp() override
    {
        DvdStreamTest::SetUp();
        const TDVDParams defaults{1, 0, 99, -1, 0, 2, 0};
        DVDSetParam(&defaults);
    }
};

TEST_P(DvdStreamBadName, FailsWithACodeAndAReason)
{
    const TBadName& c = GetParam();
    int error = 0;
    const std::string name = "opendvd:" + folder_ + c.Params;
    TStreamPtr s(DVDStreamOpen(name.c_str(), &error));
    EXPECT_FALSE(s);
    EXPECT_EQ(error, c.Error);
    EXPECT_NE(std::string(DVDGetLastError()).find(c.Text), std::string::npos) << DVDGetLastError();
}

// Each name is appended to the folder path, so MissingDisc asks for a nothing-here folder inside
// the test disc, which is absent and gives -ENOENT. Every other case fails with -EINVAL and names
// the bad key or value.
INSTANTIATE_TEST_SUITE_P(Names, DvdStreamBadName,
    ::testing::Values(
        TBadName{"UnknownKey", "|Title=1,Angle=2", -EINVAL, "Unknown DVD stream parameter 'Angle=2'"},
        TBadName{"NotANumber", "|Title=one", -EINVAL, "'one' is not a valid value for Title"},
        TBadName{"TitleZero", "|Title=0", -EINVAL, "Title 0 is not on the DVD"},
        TBadName{"TitleBeyondTheTable", "|Title=4", -EINVAL, "Title 4 is not on the DVD (it has 3)"},
        TBadName{"FirstChapterBeyondTheLast", "|Title=1,FromChapter=4", -EINVAL, "Title 1 has 3 chapters, not 4"},
        TBadName{"EmptyRange", "|Title=1,FromChapter=3,ToChapter=2", -EINVAL, "chapter range 3 to 2 is empty"},
        TBadName{"AudioNotInTitle", "|Title=3,AudioID=193", -EINVAL, "Title 3 has no audio stream 0xC1"},
        TBadName{"SubtitleNotInTitle", "|Title=2,SubtitleID=32", -EINVAL, "Title 2 has no subtitle stream 0x20"},
        TBadName{"BadDeinterlace", "|Title=1,Deinterlace=5", -EINVAL, "Deinterlace=5"},
        TBadName{"MissingDisc", "/nothing-here|Title=1", -ENOENT, "does not exist"}),
    [](const ::testing::TestParamInfo<TBadName>& info) { return std::string(info.param.Label); });

// Runs without the fixture, so without DVDInitialize or the tool check. An empty path after
// opendvd: counts as an invalid argument. Each call given a null stream returns -EINVAL, and
// closing null must simply return.
TEST(DvdStreamArguments, NullArgumentsAreRejected)
{
    int error = 0;
    EXPECT_EQ(DVDStreamOpen(nullptr, &error), nullptr);
    EXPECT_EQ(error, -EINVAL);
    EXPECT_EQ(DVDStreamOpen("opendvd:", &error), nullptr);
    EXPECT_EQ(error, -EINVAL);
    std::uint8_t b = 0;
    EXPECT_EQ(DVDStreamRead(nullptr, &b, 1), -EINVAL);
    EXPECT_EQ(DVDStreamSeek(nullptr, 0, SEEK_SET), -EINVAL);
    EXPECT_EQ(DVDStreamSize(nullptr), -EINVAL);
    DVDStreamClose(nullptr);
}

} // namespace

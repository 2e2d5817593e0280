/*
 * Tests the helpers that open library inputs and outputs for three kinds of name: plain paths,
 * paths behind UnicodeProtocolPrefix, and prefixes registered with RegisterCustomInput that a
 * TCustomStream serves. The suite writes a WAV and a Matroska clip once and copies both under a
 * non-ASCII name. Each test must start and end with OpenCustomIOCount at 0, so every custom I/O
 * context it opens has to be closed. TMemoryStream serves or collects bytes in a vector the test
 * also holds. Describe reduces an opened input to one text, so two ways of opening the same file
 * can be compared directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "media/FFmpegLoader.h"
#include "media/LibraryFileName.h"
#include "media/LibraryFileOpener.h"
#include "tests/fixtures/MediaFixture.h"

using namespace vek;
namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<std::uint8_t>;

// Reads the whole file and gives an empty vector if it cannot be opened.
TBytes ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A stream over bytes in memory, shared with the test so that written bytes can be checked.
class TMemoryStream final : public TCustomStream {
public:
    // When writable is false, every Write fails with EBADF, which models a read-only source.
    TMemoryStream(std::shared_ptr<TBytes> bytes, bool writable) : bytes_(std::move(bytes)), writable_(writable) {}

    int Read(std::uint8_t* buffer, int size) override
    {
        // left is negative when a seek has moved past the end.
        const std::int64_t left = static_cast<std::int64_t>(bytes_->size()) - position_;
        // Copies min(size, left), and never fewer than 0 bytes. With 100 bytes at position 96, a
        // read of 8 returns 4, and the next read returns 0.
        const int n = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(size, left)));
        std::memcpy(buffer, bytes_->data() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    int Write(const std::uint8_t* buffer, int size) override
    {
        if (!writable_) {
            return AVERROR(EBADF);
        }
        // A write past the end grows the vector and zero-fills the gap. With 10 bytes, position 12
        // and a write of 4, the size becomes 16 and bytes 10 and 11 are 0.
        const size_t end = static_cast<size_t>(position_) + static_cast<size_t>(size);
        if (bytes_->size() < end) {
            bytes_->resize(end);
        }
        std::memcpy(bytes_->data() + position_, buffer, static_cast<size_t>(size));
        position_ += size;
        return size;
    }
    std::int64_t Seek(std::int64_t offset, int whence) override
    {
        const auto size = static_cast<std::int64_t>(bytes_->size());
        std::int64_t target;
        switch (whence) {
        // AVSEEK_SIZE asks only for the total size and leaves the position where it is.
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = position_ + offset;
            break;
        case SEEK_END:
            target = size + offset;
            break;
        default:
            return AVERROR(EINVAL);
        }
        // Only negative targets are refused. A target past the end is kept, and later reads return
        // 0 while later writes extend the data.
        if (target < 0) {
            return AVERROR(EINVAL);
        }
        position_ = target;
        return position_;
    }

private:
    std::shared_ptr<TBytes> bytes_;
    bool writable_;
    // Each stream has its own position, even when several streams share one byte vector.
    std::int64_t position_ = 0;
};

// What the libraries found in an opened input, as one comparable text.
std::string Describe(AVFormatContext* ctx)
{
    // Fills in the streams' codec parameters. A failure is reported but the text is still built.
    EXPECT_GE(ff::avformat_find_stream_info(ctx, nullptr), 0);
    std::ostringstream text;
    // The duration is in microseconds, so a 0.5 s clip shows as 500000.
    text << ctx->iformat->name << " duration " << ctx->duration;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters* p = ctx->streams[i]->codecpar;
        // Audio streams show 0x0 as their size, and video streams show 0 Hz and 0 channels.
        text << " | " << ff::av_get_media_type_string(p->codec_type) << " " << ff::avcodec_get_name(p->codec_id)
             << " " << p->width << "x" << p->height << " " << p->sample_rate << "Hz " << p->ch_layout.nb_channels;
    }
    return text.str();
}

// Opens through the helper, describes, closes. Returns the open result.
int OpenAndDescribe(const std::string& name, std::string* description, std::string* url = nullptr)
{
    AVFormatContext* ctx = nullptr;
    const int ret = OpenLibraryInput(&ctx, name, nullptr, nullptr);
    // A failed open must leave the context null, so there is nothing to close.
    if (ret < 0) {
        EXPECT_EQ(ctx, nullptr);
        return ret;
    }
    *description = Describe(ctx);
    // The URL is copied before the close frees the context.
    if (url) {
        *url = ctx->url;
    }
    CloseLibraryInput(&ctx);
    EXPECT_EQ(ctx, nullptr);
    return ret;
}

class LibraryFileOpenerTest : public ::testing::Test {
protected:
    // The clips are written once per suite. The non-ASCII copies keep each clip's extension, so
    // the format is found the same way for both names.
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<vektest::TTempDir>("opener");
        vektest::TMediaFixture wav;
        wav.Container = "wav";
        wav.Audio.Codec = "pcm_s16le";
        wav.Audio.SampleRate = 8000;
        wav.Audio.Channels = 1;
        wav.Duration = 0.5;
        vektest::WriteMediaFixture(*dir_ / "clip.wav", wav);
        vektest::TMediaFixture mkv;
        mkv.Container = "matroska";
        mkv.Video.Codec = "mpeg4";
        mkv.Audio.Codec = "pcm_s16le";
        mkv.Duration = 0.4;
        vektest::WriteMediaFixture(*dir_ / "clip.mkv", mkv);
        for (const char* name : {"clip.wav", "clip.mkv"}) {
            fs::copy_file(*dir_ / name, *dir_ / (std::string("Ünïcødé 名前") + fs::path(name).extension().string()));
        }
    }
    static void TearDownTestSuite() { dir_.reset(); }

    void SetUp() override
    {
        // Each test needs the converter libraries bound and no custom I/O left open from before.
        ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError();
        ASSERT_EQ(OpenCustomIOCount(), 0);
    }
    void TearDown() override
    {
        // Unregistering here means a test that stops at a failed assertion cannot leave its prefix
        // to the next test. Every test does it, including tests that registered nothing.
        UnregisterCustomInput("memtest:");
        EXPECT_EQ(OpenCustomIOCount(), 0) << "custom I/O left open";
    }

    static std::string Path(const std::string& name) { return (*dir_ / name).string(); }
    // The prefix goes in front of the full path, not the bare file name.
    static std::string Unicode(const std::string& name) { return UnicodeProtocolPrefix + Path(name); }

    static std::unique_ptr<vektest::TTempDir> dir_;
};

std::unique_ptr<vektest::TTempDir> LibraryFileOpenerTest::dir_;

TEST_F(LibraryFileOpenerTest, PlainAndUnicodeNamesGiveTheSameStreams)
{
    for (const char* extension : {".wav", ".mkv"}) {
        SCOPED_TRACE(extension);
        std::string plain;
        ASSERT_EQ(OpenAndDescribe(Path(std::string("clip") + extension), &plain), 0);
        EXPECT_NE(plain.find(std::string(extension) == ".wav" ? "audio pcm_s16le 0x0 8000Hz 1" : "video mpeg4"),
                  std::string::npos)
            << plain;

        const std::string unicodeFile = std::string("Ünïcødé 名前") + extension;
        std::string wrapped, url;
        // The wrapped name must yield exactly the streams the plain name did.
        ASSERT_EQ(OpenAndDescribe(Unicode(unicodeFile), &wrapped, &url), 0);
        EXPECT_EQ(wrapped, plain);
        // What the libraries report back converts to the file's name.
        EXPECT_EQ(FromLibraryFileName(url), Path(unicodeFile));

        std::string direct;
        // The non-ASCII path also opens directly, without the wrapper.
        ASSERT_EQ(OpenAndDescribe(Path(unicodeFile), &direct), 0);
        EXPECT_EQ(direct, plain);
    }
}

TEST_F(LibraryFileOpenerTest, UnicodeReadContextReadsSeeksAndKnowsTheSize)
{
    const TBytes bytes = ReadFileBytes(*dir_ / "Ünïcødé 名前.wav");
    AVIOContext* pb = nullptr;
    // The output helper opened for reading gives a read context, and the wrapped name counts as
    // one custom I/O.
    ASSERT_EQ(OpenLibraryOutput(&pb, Unicode("Ünïcødé 名前.wav"), AVIO_FLAG_READ), 0);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(OpenCustomIOCount(), 1);
    EXPECT_EQ(avio_size(pb), static_cast<std::int64_t>(bytes.size()));
    std::uint8_t head[12];
    ASSERT_EQ(avio_read(pb, head, sizeof head), 12);
    EXPECT_EQ(std::memcmp(head, bytes.data(), sizeof head), 0);
    // Four bytes before the end, so a read of 8 comes back short.
    const std::int64_t last = static_cast<std::int64_t>(bytes.size()) - 4;
    ASSERT_EQ(avio_seek(pb, last, SEEK_SET), last);
    std::uint8_t tail[8];
    ASSERT_EQ(avio_read(pb, tail, sizeof tail), 4); // only four bytes are left
    EXPECT_EQ(std::memcmp(tail, bytes.data() + last, 4), 0);
    // The short read has reached the end, so end of file is set.
    EXPECT_TRUE(avio_feof(pb));
    CloseLibraryOutput(&pb);
    EXPECT_EQ(pb, nullptr);
}

// A WAV muxed through the opener: the trailer seeks back to fill in the RIFF sizes.
TEST_F(LibraryFileOpenerTest, OutputThroughTheOpenerWritesAPlayableFile)
{
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "unicode name" : "plain name");
        const std::string file = unicode ? "Ausgabe ü 出力.wav" : "output.wav";
        AVFormatContext* oc = nullptr;
        ASSERT_GE(avformat_alloc_output_context2(&oc, nullptr, "wav", nullptr), 0);
        AVStream* stream = avformat_new_stream(oc, nullptr);
        ASSERT_NE(stream, nullptr);
        stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
        stream->codecpar->sample_rate = 8000;
        stream->codecpar->bits_per_coded_sample = 16;
        stream->codecpar->block_align = 2;
        av_channel_layout_default(&stream->codecpar->ch_layout, 1);
        stream->time_base = AVRational{1, 8000};

        ASSERT_EQ(OpenLibraryOutput(&oc->pb, unicode ? Unicode(file) : Path(file), AVIO_FLAG_WRITE), 0);
        // A plain name goes through the library's own file I/O and is not counted.
        EXPECT_EQ(OpenCustomIOCount(), unicode ? 1 : 0);
        ASSERT_GE(avformat_write_header(oc, nullptr), 0);
        AVPacket* packet = av_packet_alloc();
        // Each packet is 1600 bytes of mono 16-bit audio, which is 800 samples, or 0.1 s at 8000
        // Hz. Five packets make 0.5 s and 8000 bytes of data, so the file is larger than 8000
        // bytes once the header is added.
        for (int i = 0; i < 5; ++i) {
            ASSERT_GE(av_new_packet(packet, 1600), 0);
            std::memset(packet->data, i * 10, 1600);
            packet->stream_index = 0;
            packet->pts = packet->dts = i * 800;
            packet->duration = 800;
            ASSERT_GE(av_write_frame(oc, packet), 0);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        // The trailer seeks back to write the RIFF sizes, which needs the seek through the custom
        // stream to work.
        ASSERT_GE(av_write_trailer(oc), 0);
        // The output is closed before the context is freed.
        CloseLibraryOutput(&oc->pb);
        EXPECT_EQ(oc->pb, nullptr);
        avformat_free_context(oc);

        const TBytes bytes = ReadFileBytes(*dir_ / file);
        ASSERT_GT(bytes.size(), 8000u);
        // Little-endian size field at bytes 4 to 7. The top byte is cast before the shift so that
        // it does not shift into the sign bit of an int.
        const std::uint32_t riffSize = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;
        // The RIFF size counts everything after the 8 bytes of tag and size field.
        EXPECT_EQ(riffSize, bytes.size() - 8);
        std::string description;
        ASSERT_EQ(OpenAndDescribe(Unicode(file), &description), 0);
        EXPECT_NE(description.find("wav duration 500000 | audio pcm_s16le 0x0 8000Hz 1"), std::string::npos)
            << description;
    }
}

TEST_F(LibraryFileOpenerTest, RegisteredPrefixIsServedByItsStream)
{
    for (const char* file : {"clip.wav", "clip.mkv"}) {
        SCOPED_TRACE(file);
        auto bytes = std::make_shared<TBytes>(ReadFileBytes(*dir_ / file));
        std::vector<std::pair<std::string, int>> calls;
        // The factory records each request, so the test can check it was called once, with the
        // full name and the read flag.
        RegisterCustomInput("memtest:", [&](const std::string& name, int flags, int*) {
            calls.emplace_back(name, flags);
            return std::make_unique<TMemoryStream>(bytes, false);
        });

        std::string expected, served;
        ASSERT_EQ(OpenAndDescribe(Path(file), &expected), 0);
        ASSERT_EQ(OpenAndDescribe(std::string("memtest:") + file, &served), 0);
        EXPECT_EQ(served, expected);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, std::string("memtest:") + file);
        EXPECT_EQ(calls[0].second, AVIO_FLAG_READ);

        // Once unregistered the name is an ordinary one again.
        UnregisterCustomInput("memtest:");
        AVFormatContext* direct = nullptr;
        // After unregistering, the helper must give the same error code the library gives for that
        // name.
        const int libraryResult = ff::avformat_open_input(&direct, "memtest:clip", nullptr, nullptr);
        ASSERT_LT(libraryResult, 0);
        EXPECT_EQ(OpenAndDescribe("memtest:clip", &served), libraryResult);
    }
}

TEST_F(LibraryFileOpenerTest, RegisteredPrefixTakesOutputsAndTheCloseFlushes)
{
    auto bytes = std::make_shared<TBytes>();
    RegisterCustomInput("memtest:", [&](const std::string&, int flags, int*) {
        return std::make_unique<TMemoryStream>(bytes, (flags & AVIO_FLAG_WRITE) != 0);
    });
    AVIOContext* pb = nullptr;
    ASSERT_EQ(OpenLibraryOutput(&pb, "memtest:out", AVIO_FLAG_WRITE), 0);
    const std::string text = "written through a registered output";
    avio_write(pb, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // The written bytes still sit in the context's buffer, so the stream has received nothing yet.
    EXPECT_TRUE(bytes->empty()); // still in the context's buffer
    CloseLibraryOutput(&pb);
    // Closing flushes the buffer into the stream.
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), text);
}

TEST_F(LibraryFileOpenerTest, FailuresGiveLibraryCodesAndLeaveNothingOpen)
{
    vektest::WriteBytes(*dir_ / "garbage ü.bin", std::string(4096, '\x5A'));
    // The factory sets an error and returns no stream. The helper must pass that code through
    // unchanged.
    RegisterCustomInput("memtest:", [](const std::string&, int, int* error) -> std::unique_ptr<TCustomStream> {
        *error = AVERROR(EACCES);
        return nullptr;
    });
    // The prefix alone and a folder behind the prefix both count as missing files. Bytes that no
    // format recognises give INVALIDDATA.
    const std::pair<std::string, int> inputs[] = {
        {Path("missing.wav"), AVERROR(ENOENT)},
        {Unicode("missing ü.wav"), AVERROR(ENOENT)},
        {UnicodeProtocolPrefix, AVERROR(ENOENT)},
        {UnicodeProtocolPrefix + dir_->Path().string(), AVERROR(ENOENT)}, // a folder
        {Unicode("garbage ü.bin"), AVERROR_INVALIDDATA},
        {"memtest:anything", AVERROR(EACCES)},
    };
    for (const auto& [name, code] : inputs) {
        std::string description;
        EXPECT_EQ(OpenAndDescribe(name, &description), code) << name;
        // A context the caller allocated is freed on failure, as the library does.
        AVFormatContext* ctx = ff::avformat_alloc_context();
        EXPECT_EQ(OpenLibraryInput(&ctx, name, nullptr, nullptr), code) << name;
        EXPECT_EQ(ctx, nullptr);
        // No failure may leave custom I/O open.
        EXPECT_EQ(OpenCustomIOCount(), 0);
    }

    AVIOContext* pb = nullptr;
    // A folder that does not exist fails the same way with and without the wrapper.
    EXPECT_EQ(OpenLibraryOutput(&pb, Unicode("no such folder/out.wav"), AVIO_FLAG_WRITE), AVERROR(ENOENT));
    EXPECT_EQ(pb, nullptr);
    EXPECT_EQ(OpenLibraryOutput(&pb, "memtest:out", AVIO_FLAG_WRITE), AVERROR(EACCES));
    EXPECT_EQ(pb, nullptr);
    EXPECT_EQ(OpenLibraryOutput(&pb, Path("no such folder/out.wav"), AVIO_FLAG_WRITE), AVERROR(ENOENT));
}

TEST_F(LibraryFileOpenerTest, ThreadsOpenAndCloseAtTheSameTime)
{
    auto bytes = std::make_shared<TBytes>(ReadFileBytes(*dir_ / "clip.wav"));
    // The factory holds its own copy of the shared pointer, so the bytes outlive every stream made
    // from them.
    RegisterCustomInput("memtest:", [bytes](const std::string&, int, int*) {
        return std::make_unique<TMemoryStream>(bytes, false);
    });
    std::string expected;
    ASSERT_EQ(OpenAndDescribe(Path("clip.wav"), &expected), 0);

    std::atomic<bool> stop{false};
    std::atomic<int> mismatches{0};
    // Keeps changing the registration list while the workers look up prefixes, until every worker
    // has finished.
    std::thread churn([&] {
        // Registrations change while others look prefixes up.
        while (!stop) {
            RegisterCustomInput("churn:", [bytes](const std::string&, int, int*) {
                return std::make_unique<TMemoryStream>(bytes, false);
            });
            UnregisterCustomInput("churn:");
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 15; ++i) {
                // (i + t) % 2 alternates between the wrapped file and the registered prefix, and
                // each thread starts at a different point in that alternation.
                const std::string name = (i + t) % 2 ? Unicode("Ünïcødé 名前.wav") : std::string("memtest:clip");
                AVFormatContext* ctx = nullptr;
                if (OpenLibraryInput(&ctx, name, nullptr, nullptr) != 0) {
                    // A failed open counts as a mismatch, and the loop skips the close.
                    ++mismatches;
                    continue;
                }
                // Every open must still find the one mono 8000 Hz stream.
                if (ff::avformat_find_stream_info(ctx, nullptr) < 0 || ctx->nb_streams != 1 ||
                    ctx->streams[0]->codecpar->sample_rate != 8000) {
                    ++mismatches;
                }
                CloseLibraryInput(&ctx);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // stop is set only after the workers have joined, so the churn thread runs for the whole time
    // they are working.
    stop = true;
    churn.join();
    EXPECT_EQ(mismatches, 0);
}

} // namespace

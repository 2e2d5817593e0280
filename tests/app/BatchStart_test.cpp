// The file-row and title starts, the parameter panel's writes and the batch's frame hook.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/core/BatchFrameHook.h"
#include "app/core/EditPreviewSource.h"
#include "app/core/FileRowStart.h"
#include "app/core/FrameSizeQuestion.h"
#include "app/core/GlobalObject.h"
#include "app/core/OutputName.h"
#include "app/core/ProfileParamWriter.h"
#include "app/core/TitleStart.h"
#include "components/ConverterComponent.h"
#include "media/FFLogger.h"
#include "media/FFmpegLoader.h"
#include "platform/ConvertError.h"
#include "platform/Text.h"
#include "platform/ProgramFolder.h"
#include "tests/fixtures/FixtureProbe.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/fixtures/StartContextSupport.h"

namespace vek {
namespace {

// The title number in the name is the zero-based index plus one, so index 0 gives Title=1. The
// stream IDs are written in decimal, so 0xC1 becomes 193 and 0x20 becomes 32.
TEST(TitleInputNameTest, CarriesTheRowsChoices)
{
    TlvFilesRecord record;
    record.FromChapter = 2;
    record.ToChapter = 5;
    record.AudioID = 0xC1;
    record.SubtitleID = 0x20;
    EXPECT_EQ(TitleInputName("/dev/sr0", 0, record),
              "opendvd:/dev/sr0|Title=1,FromChapter=2,ToChapter=5,AudioID=193,SubtitleID=32,AudioChannels=2,Deinterlace=0");
    // A trim start reads the whole title; the start time does the cut.
    record.TrimStart = 1500000;
    // With TrimStart set, the row's chapter range 2..5 gives way to FromChapter=0,ToChapter=99,
    // and the row's audio and subtitle IDs stay. Index 2 gives Title=3.
    EXPECT_EQ(TitleInputName("/media/disc", 2, record),
              "opendvd:/media/disc|Title=3,FromChapter=0,ToChapter=99,AudioID=193,SubtitleID=32,AudioChannels=2,Deinterlace=0");
    // The text uses the number exactly as it is passed in, with no plus one.
    EXPECT_EQ(InvalidTitleText(2), "Title #2 is invalid");
}

// The editing dialogs play a row exactly as its conversion reads it: a title row by its own
// title index (not its place in the list) with its own streams and chapters.
TEST(RowInputNameTest, TheDialogsPlayWhatTheConversionReads)
{
    TlvFilesRecord title;
    title.TitleIndex = 3; // the list's second row when titles 2 and 3 could not be read
    title.FromChapter = 1;
    title.ToChapter = 4;
    title.AudioID = 0xC0;
    const std::string name =
        "opendvd:/media/disc|Title=4,FromChapter=1,ToChapter=4,AudioID=192,SubtitleID=0,AudioChannels=2,Deinterlace=0";
    // TitleIndex 3 becomes Title=4 in the name, following the same plus-one rule as
    // TitleInputName.
    EXPECT_EQ(RowInputName("/media/disc", 3, title), name);
    // The preview name is built from the record alone and must match the conversion's name
    // character for character.
    EXPECT_EQ(EditPreviewInputName(title, "/media/disc"), name);
    EXPECT_EQ(EditSourceName(title, "/media/disc"), "DVD Title 4 (disc)");
    // A trailing slash on the disc path still yields the folder name "disc".
    EXPECT_EQ(EditSourceName(title, "/media/disc/"), "DVD Title 4 (disc)");
    // An empty disc path gives an empty name rather than a name with no path in it.
    EXPECT_EQ(EditPreviewInputName(title, ""), ""); // no disc open
    title.TrimStart = 2000000;
    // With a trim start, the preview name follows TitleInputName, which by the earlier test widens
    // the chapters to 0..99.
    EXPECT_EQ(EditPreviewInputName(title, "/media/disc"), TitleInputName("/media/disc", 3, title));

    TlvFilesRecord file;
    file.TitleIndex = 1;
    file.SourceFile = "/videos/a.mov";
    // A row with a SourceFile reads that file directly, and the disc path plays no part.
    EXPECT_EQ(RowInputName("/media/disc", 1, file), "/videos/a.mov");
    EXPECT_EQ(EditPreviewInputName(file, "/media/disc"), "/videos/a.mov");
    EXPECT_EQ(EditSourceName(file, "/media/disc"), "/videos/a.mov");
}

TEST(RowNeedsFrameHookTest, OnlyAChangeFromNeutralNeedsIt)
{
    struct TCase {
        const char* Name;
        void (*Change)(TlvFilesRecord&);
        bool Hook;
    };
    // Each case starts from a default record and changes one thing. The last case shows that
    // positions and image alpha alone, with no text or image set, need no hook.
    const TCase cases[] = {
        {"neutral", [](TlvFilesRecord&) {}, false},
        {"brightness", [](TlvFilesRecord& r) { r.Brightness = 254; }, true},
        {"contrast", [](TlvFilesRecord& r) { r.Contrast = 1; }, true},
        {"saturation", [](TlvFilesRecord& r) { r.Saturation = 0; }, true},
        {"exposure", [](TlvFilesRecord& r) { r.Exposure = 1; }, true},
        {"text", [](TlvFilesRecord& r) { r.WatermarkText = "(c)"; }, true},
        {"image", [](TlvFilesRecord& r) { r.WatermarkImage = "logo.bmp"; }, true},
        {"positions only", [](TlvFilesRecord& r) { r.TextX = 5; r.ImageAlpha = 10; }, false},
    };
    for (const TCase& c : cases) {
        // A fresh record on each pass keeps one case's change out of the next case.
        TlvFilesRecord record;
        c.Change(record);
        EXPECT_EQ(RowNeedsFrameHook(record), c.Hook) << c.Name;
    }
}

// Records what the hook asks the toolkit to draw.
class TRecordingTextRenderer : public TTextRenderer {
public:
    // One DrawText call as the renderer received it, so the test can compare the calls after the
    // hook returns.
    struct TCall {
        std::string Text;
        int X;
        int Y;
        TWatermarkFont Font;
    };
    // The calls vector is held by reference, so it must outlive the renderer that the hook owns.
    explicit TRecordingTextRenderer(std::vector<TCall>& calls) : calls_(calls) {}
    void DrawText(TBitmap&, const TWatermarkFont& font, int x, int y, std::string_view text) override
    {
        // The string_view is copied into a std::string because the view's data need not outlive
        // the call.
        calls_.push_back({std::string(text), x, y, font});
    }

private:
    std::vector<TCall>& calls_;
};

TEST(BatchFrameHookTest, NeutralRowLeavesTheFrameAsItWas)
{
    std::vector<TBatchRow> rows(2);
    rows[1].Record.Brightness = 128; // darker
    // The task map is indexed by task: task 0 is row 1 and task 1 is row 0.
    const std::vector<int> taskMap = {1, 0};
    std::vector<TRecordingTextRenderer::TCall> calls;
    TBatchFrameHook hook(rows, taskMap, std::make_unique<TRecordingTextRenderer>(calls));
    TBitmap frame(16, 8);
    // Each byte gets i*7 wrapped to 8 bits, so every byte differs from its neighbours and any
    // change to the frame shows.
    for (size_t i = 0; i < frame.ByteSize(); ++i) {
        frame.Bits()[i] = static_cast<std::uint8_t>(i * 7);
    }
    const std::vector<std::uint8_t> before(frame.Bits(), frame.Bits() + frame.ByteSize());
    THookInfo info;
    info.Bitmap = &frame;
    info.TaskIndex = 1; // row 0: neutral
    hook.Hook(info);
    EXPECT_EQ(std::vector<std::uint8_t>(frame.Bits(), frame.Bits() + frame.ByteSize()), before);
    // Even when the frame is left untouched, the hook reports Update and does not ask to stop.
    EXPECT_TRUE(info.Update);
    EXPECT_FALSE(info.StopHook);
    info.TaskIndex = 5; // no such task: nothing happens
    hook.Hook(info);
    EXPECT_EQ(std::vector<std::uint8_t>(frame.Bits(), frame.Bits() + frame.ByteSize()), before);
    info.TaskIndex = 0; // row 1: darkened
    hook.Hook(info);
    // A brightness of 128 must alter at least one byte of the frame.
    EXPECT_NE(std::vector<std::uint8_t>(frame.Bits(), frame.Bits() + frame.ByteSize()), before);
}

// A row's watermark text goes to the toolkit's renderer with the row's font and pixel
// position; a batch cannot be hooked without a renderer.
TEST(BatchFrameHookTest, TheRowsTextIsDrawnWithItsFontWhereItWasPlaced)
{
    std::vector<TBatchRow> rows(2);
    rows[0].Record.WatermarkText = "(c) vek";
    rows[0].Record.WatermarkFont = {"DejaVu Sans", 40, 0x00FFFF, fsBold};
    rows[0].Record.TextX = 12;
    rows[0].Record.TextY = 30;
    // This is the same map as before, so task 1 draws row 0's text and task 0 draws row 1's.
    const std::vector<int> taskMap = {1, 0};
    std::vector<TRecordingTextRenderer::TCall> calls;
    TBatchFrameHook hook(rows, taskMap, std::make_unique<TRecordingTextRenderer>(calls));
    TBitmap frame(64, 48);
    THookInfo info;
    info.Bitmap = &frame;
    info.TaskIndex = 0; // row 1: no text
    hook.Hook(info);
    EXPECT_TRUE(calls.empty());
    info.TaskIndex = 1; // row 0
    hook.Hook(info);
    // ASSERT stops the test before calls[0] is read if no call was recorded.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Text, "(c) vek");
    EXPECT_EQ(calls[0].X, 12);
    EXPECT_EQ(calls[0].Y, 30);
    EXPECT_EQ(calls[0].Font, rows[0].Record.WatermarkFont);

    // Constructing the hook with a null renderer throws invalid_argument.
    EXPECT_THROW(TBatchFrameHook(rows, taskMap, nullptr), std::invalid_argument);
}

class ProfileParamWriterTest : public ::testing::Test {
protected:
    // Reads from section "formatInfo<code>". The "(absent)" fallback lets a test tell a missing
    // key from an empty one.
    std::string Read(int code, const char* key) const
    {
        return settings_.ReadString("formatInfo" + std::to_string(code), key, "(absent)");
    }
    // dir_ must be declared before settings_: members are initialised in declaration order, and
    // settings_ builds its path from dir_.
    vektest::TTempDir dir_{"vekparamwriter"};
    TIniFile settings_{(dir_ / "settings.ini").string()};
    // The format file comes from the program folder through TGlobalObject, so these tests read the
    // profiles that ship with the program.
    TIniFile format_{TGlobalObject(edAVI, ProgramFolder()).FormatIniPath()};
};

TEST_F(ProfileParamWriterTest, FrameSizeCheckAsThePanelDoesIt)
{
    TProfileParamWriter writer(settings_, format_, 0);
    struct TCase {
        const char* Text;
        bool Written;
        const char* Stored;
        const char* Message;
    };
    // Odd sizes are rounded down to even, with a message (321x241 gives 320x240), and 0x0 becomes
    // 2x2. Text that does not parse is not written. All cases share one writer and one file, so
    // every unwritten case still finds the last written value, 2x2.
    const TCase cases[] = {
        {"480x320", true, "480x320", ""},
        {"321x241", true, "320x240", "Frame Size must be a multiple of 2.\nThe correct value:320x240"},
        {"0x0", true, "2x2", "Frame Size must be a multiple of 2.\nThe correct value:2x2"},
        {"640x", false, "2x2", "Frame Size is not a valid value!"},
        {"640", false, "2x2", "Frame Size is not a valid value!"},
        {"as source", false, "2x2", ""}, // typed, and not an item of this profile's list
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TParamWriteResult result = writer.SetVideoSize(c.Text);
        EXPECT_EQ(result.Written, c.Written);
        EXPECT_EQ(result.Message, c.Message);
        EXPECT_EQ(Read(0, "paraVideoSize"), c.Stored);
    }
    // A typed size stores the index -1.
    EXPECT_EQ(Read(0, "iVideoSize"), "-1");
    writer.SetVideoSize("640x480");
    // "640x480" is stored with index 2, so it matched an item of profile 0's list.
    EXPECT_EQ(Read(0, "iVideoSize"), "2");
}

TEST_F(ProfileParamWriterTest, PickListsWriteIndexAndMappedValue)
{
    TProfileParamWriter writer(settings_, format_, 0);
    const int percent125 = writer.IndexOf(ppVolume, "125%");
    ASSERT_GE(percent125, 0);
    EXPECT_TRUE(writer.SelectVolume(percent125));
    // Choosing the 125% item writes both its mapped value, 320, and its index.
    EXPECT_EQ(Read(0, "paraVolume"), "320");
    EXPECT_EQ(Read(0, "iVolume"), std::to_string(percent125));
    EXPECT_TRUE(writer.SelectChannel(writer.IndexOf(ppChannel, "mono 1 channel")));
    EXPECT_EQ(Read(0, "paraChannel"), "1");
    EXPECT_TRUE(writer.SelectZoom(2));
    EXPECT_EQ(Read(0, "paraZoom"), "pan");
    EXPECT_FALSE(writer.SelectZoom(3)); // the panel has no fourth zoom item
    // An index past the list is refused, and the value written earlier stays.
    EXPECT_FALSE(writer.SelectVolume(99));
    EXPECT_EQ(Read(0, "paraVolume"), "320");
    EXPECT_EQ(writer.SetVideoBitRate("fast").Message, VideoBitRateInvalidText);
    EXPECT_EQ(writer.SetSampleRate("").Message, SampleRateInvalidText);
    // A free-typed audio bit rate is kept as typed, with the index -1.
    EXPECT_TRUE(writer.SetAudioBitRate("96.5").Written);
    EXPECT_EQ(Read(0, "paraAudioBitRate"), "96.5");
    EXPECT_EQ(Read(0, "iAudioBitRate"), "-1");
    EXPECT_TRUE(writer.SetVideoBitRate("as source").Written);
    EXPECT_EQ(Read(0, "paraVideoBitRate"), "as source");
}

TEST_F(ProfileParamWriterTest, DefaultWritesEveryKeyWithTheH264Extras)
{
    TProfileParamWriter writer(settings_, format_, 1); // iPod Video H.264
    writer.WriteDefaults();
    EXPECT_EQ(Read(1, "paraVideoEncoder"), "libx264");
    EXPECT_EQ(Read(1, "paraZoom"), "full");
    // Each of these para and i keys must be written by WriteDefaults.
    for (const char* key : {"paraVideoSize", "paraVideoBitRate", "paraFrameRate", "paraAudioEncoder", "paraSampleRate",
                            "paraAudioBitRate", "paraChannel", "paraVolume", "iVideoSize", "iVideoBitRate",
                            "iFrameRate", "iVideoEncoder", "iAudioEncoder", "iSampleRate", "iAudioBitRate",
                            "iChannel", "iVolume"}) {
        EXPECT_NE(Read(1, key), "(absent)") << key;
    }
    // The H.264 extras are checked only where the format file gives a positive value for them, so
    // an empty or zero entry skips the check.
    for (const char* key : {"paraLevel", "paraGop", "paraMaxBitrate", "paraBufferSize"}) {
        const std::string value = format_.ReadString("formatInfo1", key, "");
        if (!value.empty() && StrToInt(value) > 0) {
            EXPECT_EQ(Read(1, key), value) << key;
        }
    }
    // A profile without "as source" frame sizes keeps typed "as source" out; one that lists
    // it stores the chosen item.
    TProfileParamWriter vob(settings_, format_, 2710);
    // Profile 2710 lists "as source" as a frame size, so the chosen item is stored as that text.
    vob.WriteDefaults();
    EXPECT_EQ(Read(2710, "paraVideoSize"), "as source");
}

// A choice the user made stays; every parameter never chosen gets the format file's default,
// as the panel shows it; a second call writes nothing.
TEST_F(ProfileParamWriterTest, UnsetParametersTakeTheDefaultsAndChoicesStay)
{
    // These two choices are stored before the writer is built, which makes HasStoredChoices true
    // from the start.
    settings_.WriteString("formatInfo403", "paraVideoBitRate", "2500");
    settings_.WriteString("formatInfo403", "paraZoom", "pan");
    TProfileParamWriter writer(settings_, format_, 403); // PSP H.264
    EXPECT_TRUE(writer.HasStoredChoices());
    EXPECT_FALSE(writer.HasStoredChoice(ppVideoEncoder));
    // The call returns true because it had unset parameters to fill.
    EXPECT_TRUE(writer.WriteDefaultsIfUnset());
    EXPECT_EQ(Read(403, "paraVideoBitRate"), "2500");
    // The user's bit rate stays without an index; filling the defaults does not add one for it.
    EXPECT_EQ(Read(403, "iVideoBitRate"), "(absent)");
    EXPECT_EQ(Read(403, "paraZoom"), "pan");
    EXPECT_EQ(Read(403, "paraVideoEncoder"), "libx264");
    EXPECT_EQ(Read(403, "paraVideoSize"), "480x272"); // its default item, the third
    EXPECT_EQ(Read(403, "paraFrameRate"), "29.97");
    EXPECT_EQ(Read(403, "paraAudioEncoder"), "libfaac");
    EXPECT_EQ(Read(403, "paraVolume"), "256");
    // Everything is set now, so the second call writes nothing and returns false.
    EXPECT_FALSE(writer.WriteDefaultsIfUnset());
}

class FileRowStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The FFmpeg libraries must load for any file start to convert; on failure, the loader's
        // error is shown.
        ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError();
        // The logger is switched off from the main-thread setting for the test, and TearDown
        // switches it back.
        FFLogger().TriggerEventInMainThread = false;
        global_.SetSettingsIniPath((dir_ / "settings.ini").string());
        TAppSettings settings(global_.SettingsIniPath());
        settings.SetOutPutDir((dir_ / "out").string());
        settings.SetFormatCode("2800");
        // Profile 2800 gets every default written into the temp settings file, so each start in
        // this fixture finds a complete profile.
        TProfileParamWriter(settings.Ini(), TIniFile(global_.FormatIniPath()), 2800).WriteDefaults();
        converter_.Verbose = 0;
        converter_.TriggerEventInMainThread = false;
    }
    void TearDown() override { FFLogger().TriggerEventInMainThread = true; }

    // Writes a half-second WAV file with no video under dir_ and returns its path.
    std::string Clip(const std::string& name)
    {
        vektest::TMediaFixture media;
        media.Video.Present = false;
        media.Container = "wav";
        media.Duration = 0.5;
        vektest::WriteMediaFixture(dir_ / name, media);
        return (dir_ / name).string();
    }

    vektest::TTempDir dir_{"vekfilestart"};
    TGlobalObject global_{edAVI, ProgramFolder()};
    TConverterComponent converter_;
    // The frame-size question is answered with true each time it is asked.
    TFixedFrameSizeAnswer question_{true};
    // Reservations are kept across the starts of one test, so names reserved by earlier starts
    // stay taken.
    TOutputNameReservations reservations_;
};

class TNoWarning : public TOutputNameWarning {
public:
    // Any warning fails the test and shows its text.
    void ShowWarning(const std::string&, const std::string& text) override { ADD_FAILURE() << text; }
};

TEST_F(FileRowStartTest, CheckedRowsBecomeTasksInRowOrder)
{
    std::vector<TBatchRow> rows(4);
    rows[0].Caption = Clip("a.wav");
    rows[1].Caption = Clip("b.wav");
    rows[1].Checked = false;
    rows[2].Caption = Clip("c.wav");
    // This file is never written, so its row must fail to start.
    rows[3].Caption = (dir_ / "missing.wav").string();
    TAppSettings(global_.SettingsIniPath()).SetPriority(3);
    TNoWarning warning;
    const TStartResult start = StartFileRows(vektest::SettingsStartContext(converter_, global_, question_, warning, &reservations_), rows);
    // TaskMap holds the row of each task; the unchecked row 1 and the failed row 3 get no task.
    EXPECT_EQ(start.TaskMap, (std::vector<int>{0, 2}));
    ASSERT_EQ(start.Errors.size(), 1u);
    // rfind(..., 0) == 0 checks that the error begins with the row's path followed by ": ".
    EXPECT_EQ(start.Errors[0].rfind(rows[3].Caption + ": ", 0), 0u) << start.Errors[0];
    EXPECT_EQ(converter_.TaskCount(), 2);
    // The stored priority 3 sets tpLowest on the converter.
    EXPECT_EQ(converter_.ThreadPriority, tpLowest);
    // Output names add "_(new)" and the audio profile's .mp3 extension in the output folder.
    EXPECT_EQ(start.OutputNames,
              (std::vector<std::string>{(dir_ / "out" / "a_(new).mp3").string(), (dir_ / "out" / "c_(new).mp3").string()}));
    EXPECT_EQ(rows[0].Record.ZoomMode, "lbox"); // "parazoom" is not set for an audio profile
    converter_.StartTask(0);
    // Both outputs already exist once StartTask(0) returns, with no waiting loop as the next test
    // needs.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "out" / "a_(new).mp3"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "out" / "c_(new).mp3"));
}

// Two sources of one name converted at the same time, into a folder that already holds the
// first name: the file there is never touched, and each task writes a file of its own.
TEST_F(FileRowStartTest, SameNamedSourcesOnTwoThreadsNeverOverwrite)
{
    std::filesystem::create_directories(dir_ / "a");
    std::filesystem::create_directories(dir_ / "b");
    std::filesystem::create_directories(dir_ / "out");
    // The first candidate output name is taken by a file before the start.
    const std::filesystem::path existing = dir_ / "out" / "clip_(new).mp3";
    {
        std::ofstream(existing, std::ios::binary) << "the user's own file";
    }
    std::vector<TBatchRow> rows(2);
    rows[0].Caption = Clip("a/clip.wav");
    rows[1].Caption = Clip("b/clip.wav");
    TNoWarning warning;
    const TStartResult start = StartFileRows(vektest::SettingsStartContext(converter_, global_, question_, warning, &reservations_), rows);
    ASSERT_EQ(start.OutputNames.size(), 2u);
    // The two tasks must get different names even though both sources are clip.wav.
    EXPECT_NE(start.OutputNames[0], start.OutputNames[1]);
    converter_.StartTask(2);
    // Polls AllDone every 10 ms for up to 60 seconds; the ASSERT then fails if the tasks are still
    // running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!converter_.AllDone() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(converter_.AllDone());
    std::ifstream in(existing, std::ios::binary);
    // The whole content of the existing file is compared, so even a partial write would show.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "the user's own file");
    for (const std::string& name : start.OutputNames) {
        EXPECT_NE(name, existing.string());
        // Each output must probe as mp3 audio, proving it was written by its own task.
        const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(name);
        ASSERT_NE(probe.First("audio"), nullptr) << name;
        EXPECT_EQ(probe.First("audio")->CodecName, "mp3") << name;
    }
}

TEST_F(FileRowStartTest, NoCheckedRowLeavesTheTasksAlone)
{
    std::vector<TBatchRow> rows(1);
    rows[0].Caption = Clip("a.wav");
    rows[0].Checked = false;
    TNoWarning warning;
    // No reservations are passed here; with no checked row, none are needed.
    const TStartResult start = StartFileRows(vektest::SettingsStartContext(converter_, global_, question_, warning), rows);
    EXPECT_TRUE(start.TaskMap.empty());
    EXPECT_TRUE(start.Errors.empty());
    // No checked row means no tasks and no errors.
    EXPECT_EQ(converter_.TaskCount(), 0);
}

class TRecordedWarnings : public TOutputNameWarning {
public:
    // Keeps the warnings instead of failing, since a title start at a path with no disc may warn.
    void ShowWarning(const std::string&, const std::string& text) override { Texts.push_back(text); }
    std::vector<std::string> Texts;
};

// Each row: the texts stored under "codecThreads" and "simultaneousJobs" (nullptr: not
// stored), and the converter's CodecThreads and TasksAtOnce after each start. The converter
// starts from other values, so a setting that is not applied shows.
TEST_F(FileRowStartTest, BothStartsApplyTheSpeedSettings)
{
    struct TCase {
        const char* Threads;
        const char* Jobs;
        int CodecThreads;
        int TasksAtOnce;
    };
    // Values from 1 to 64 threads and 1 to 16 jobs are applied. Anything over those limits, zero,
    // negative, non-integer or empty falls back to 0 threads and 1 job.
    const TCase cases[] = {
        {nullptr, nullptr, 0, 1}, {"1", "2", 1, 2},   {"64", "16", 64, 16}, {"3", "1", 3, 1},
        {"65", "17", 0, 1},       {"-1", "0", 0, 1},  {"x", "2.5", 0, 1},   {"", "two", 0, 1},
    };
    const std::string clip = Clip("a.wav");
    TIniFile ini(global_.SettingsIniPath());
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Threads ? c.Threads : "<none>") + " / " + (c.Jobs ? c.Jobs : "<none>"));
        // Both keys are deleted on each pass so that a previous case's values cannot leak into
        // this one.
        ini.DeleteKey("settings", "codecThreads");
        ini.DeleteKey("settings", "simultaneousJobs");
        if (c.Threads) {
            ini.WriteString("settings", "codecThreads", c.Threads);
        }
        if (c.Jobs) {
            ini.WriteString("settings", "simultaneousJobs", c.Jobs);
        }
        // 7 and 5 match no case's expected values, so a setting that is not applied shows up.
        converter_.SetCodecThreads(7);
        converter_.SetTasksAtOnce(5);
        std::vector<TBatchRow> rows(1);
        rows[0].Caption = clip;
        TNoWarning warning;
        const TStartResult files = StartFileRows(vektest::SettingsStartContext(converter_, global_, question_, warning, &reservations_), rows);
        EXPECT_EQ(files.TaskMap, std::vector<int>{0});
        EXPECT_EQ(converter_.CodecThreads(), c.CodecThreads);
        EXPECT_EQ(converter_.TasksAtOnce(), c.TasksAtOnce);
        // Tasks are cleared so the title start below begins with an empty converter.
        converter_.ClearTasks();

        // The title start's preamble is the same: with no disc at that place no title gets
        // a working task, but the converter is set before the titles are looked at.
        converter_.SetCodecThreads(7);
        converter_.SetTasksAtOnce(5);
        rows[0].Caption = "DVD Title 1";
        TRecordedWarnings titleWarning;
        // The "no-disc" folder is never created, so no title can be read from it.
        StartTitles(vektest::SettingsStartContext(converter_, global_, question_, titleWarning, &reservations_), (dir_ / "no-disc").string(), rows);
        EXPECT_EQ(converter_.CodecThreads(), c.CodecThreads);
        EXPECT_EQ(converter_.TasksAtOnce(), c.TasksAtOnce);
        converter_.ClearTasks();
    }
}

// A profile the user never changed converts with the choices the panel would show for it
// (the format file's defaults, then stored); choices that leave a video profile without its
// video encoder fail the row instead of writing a file without the picture.
TEST_F(FileRowStartTest, AFreshProfileConvertsWithItsDefaultsAndAProfileWithoutVideoEncoderFails)
{
    vektest::TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    media.Duration = 0.5;
    vektest::WriteMediaFixture(dir_ / "film.mpg", media);
    const std::string film = (dir_ / "film.mpg").string();
    const std::string sound = Clip("sound.wav");
    TIniFile ini(global_.SettingsIniPath());
    TAppSettings(global_.SettingsIniPath()).SetFormatCode("0"); // iPod Video MPEG-4, nothing stored
    // Nothing is stored for profile 0 yet, so the start itself must write its defaults.
    ASSERT_FALSE(ini.SectionExists("formatInfo0"));

    std::vector<TBatchRow> rows(2);
    rows[0].Caption = film;
    rows[1].Caption = sound;
    TNoWarning warning;
    TStartResult start = StartFileRows(vektest::SettingsStartContext(converter_, global_, question_, warning, &reservations_), rows);
    // gtest only evaluates the streamed message when the check fails, so front() is read only when
    // Errors is not empty.
    EXPECT_TRUE(start.Errors.empty()) << start.Errors.front();
    ASSERT_EQ(start.TaskMap, (std::vector<int>{0, 1}));
    // The start has written the profile's defaults into the settings file.
    EXPECT_EQ(ini.ReadString("formatInfo0", "paraVideoEncoder", ""), "mpeg4");
    EXPECT_EQ(ini.ReadString("formatInfo0", "paraVideoSize", ""), "320x240");
    // The film's output must hold an mpeg4 picture 320 wide and aac audio, as the defaults say.
    converter_.StartTask(0);
    const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(start.OutputNames[0]);
    ASSERT_NE(probe.First("video"), nullptr);
    EXPECT_EQ(probe.First("video")->CodecName, "mpeg4");
    EXPECT_EQ(probe.First("video")->Width, 320);
    ASSERT_NE(probe.First("audio"), nullptr);
    EXPECT_EQ(probe.First("audio")->CodecName, "aac");
    converter_.ClearTasks();

    // The encoder's value emptied by hand: the film's row fails and says why; the sound file
    // has no picture to lose and converts.
    ini.WriteString("formatInfo0", "paraVideoEncoder", "");
    start = StartFileRows(vektest::SettingsStartContext(converter_, global_, question_, warning, &reservations_), rows);
    EXPECT_EQ(start.TaskMap, std::vector<int>{1});
    ASSERT_EQ(start.Errors.size(), 1u);
    // The error is the film's path, then ": ", then MissingVideoText.
    EXPECT_EQ(start.Errors[0], film + ": " + MissingVideoText);
    EXPECT_EQ(converter_.TaskCount(), 1);
}

TEST_F(FileRowStartTest, MalformedVolumeEndsTheStartWithTheConversionError)
{
    // The text "loud" cannot serve as a volume.
    TIniFile(global_.SettingsIniPath()).WriteString("formatInfo2800", "paraVolume", "loud");
    std::vector<TBatchRow> rows(2);
    rows[0].Caption = Clip("a.wav");
    rows[1].Caption = Clip("b.wav");
    TNoWarning warning;
    // The start throws EConvertError rather than reporting a row error, and no task remains, not
    // even for a.wav.
    EXPECT_THROW(StartFileRows(vektest::SettingsStartContext(converter_, global_, question_, warning), rows), EConvertError);
    EXPECT_EQ(converter_.TaskCount(), 0);
}

} // namespace
} // namespace vek

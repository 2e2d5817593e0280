// The first conversion a new user makes: a settings file that holds nothing but the output
// folder, a file or a disc image named on the command line, the profile left as it is or
// picked from the list, and File > Start. The output must hold what the panel shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>

#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <tuple>

#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TProfileArea.h"
#include "app/ui/widgets/TParameterPanel.h"
#include "tests/fixtures/AudioLevel.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FixtureProbe.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/fixtures/PacketTimings.h"
#include "tests/fixtures/TempDir.h"
#include "tests/ui/WindowBatchSupport.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// The sources, made once: a 640x480 file at 25 frames/s with stereo sound at 48 kHz, and a
// one-title PAL disc image (4:3) with the same kind of sound.
struct TSources {
    fs::path File;
    fs::path DiscIso;
    fs::path DiscVob; // the title's sound as the disc holds it
};

const TSources& Sources()
{
    static TTempDir dir("vekfresh");
    static const TSources sources = [] {
        TSources s;
        s.File = dir.Path() / "holiday.mpg";
        TMediaFixture media;
        media.Container = "mpeg";
        media.Video.Codec = "mpeg2video";
        media.Video.Width = 640;
        media.Video.Height = 480;
        media.Video.BitRate = 8000000;
        media.Audio.Codec = "mp2";
        media.Audio.SampleRate = 48000;
        media.Audio.BitRate = 256000;
        media.Duration = 2.0;
        WriteMediaFixture(s.File, media);
        if (MissingDvdTools().empty()) {
            TDvdFixture disc;
            TDvdTitleSetFixture set;
            set.Audio = {TDvdAudioTrack{}};
            set.Titles = {TDvdTitleFixture{2.0, {}, false}};
            disc.TitleSets = {set};
            AuthorDvd(disc, dir.Path() / "disc", dir.Path() / "work");
            s.DiscVob = dir.Path() / "disc" / "VIDEO_TS" / "VTS_01_1.VOB";
            s.DiscIso = dir.Path() / "disc.iso";
            MakeDvdIso(dir.Path() / "disc", s.DiscIso);
        }
        return s;
    }();
    return sources;
}

// What the panel shows for the selected profile.
struct TPanelShows {
    QString VideoEncoder, VideoSize, VideoBitRate, FrameRate;
    QString AudioEncoder, SampleRate, AudioBitRate, Channel, Volume;
    bool Video = false;
};

TPanelShows ReadPanel(vek::TParameterPanel& panel)
{
    auto text = [&](vek::TProfileParam p) { return panel.Control(p)->currentText(); };
    TPanelShows shows;
    shows.Video = panel.Control(vek::ppVideoEncoder)->count() > 0;
    shows.VideoEncoder = text(vek::ppVideoEncoder);
    shows.VideoSize = text(vek::ppVideoSize);
    shows.VideoBitRate = text(vek::ppVideoBitRate);
    shows.FrameRate = text(vek::ppFrameRate);
    shows.AudioEncoder = text(vek::ppAudioEncoder);
    shows.SampleRate = text(vek::ppSampleRate);
    shows.AudioBitRate = text(vek::ppAudioBitRate);
    shows.Channel = text(vek::ppChannel);
    shows.Volume = text(vek::ppVolume);
    return shows;
}

// The library's codec name for an encoder item of the lists.
std::string CodecOf(const QString& item)
{
    static const std::map<QString, std::string> names = {
        {"H264", "h264"}, {"MPEG-4", "mpeg4"}, {"AAC", "aac"}, {"MP3", "mp3"}};
    const auto it = names.find(item);
    return it == names.end() ? "unknown item " + item.toStdString() : it->second;
}

// Bits per second of one kind of stream, from its packets.
double StreamBitRate(const std::vector<TPacketTiming>& packets, const std::string& type)
{
    double bytes = 0, first = 1e9, last = -1e9;
    for (const TPacketTiming& p : packets) {
        if (p.Type != type || !p.HasPts)
            continue;
        bytes += p.Size;
        first = std::min(first, p.Pts);
        last = std::max(last, p.Pts + p.Duration);
    }
    return last > first ? bytes * 8 / (last - first) : 0;
}

struct TFreshCase {
    const char* Name;
    int Profile; // -1: the user picks none (the program's default)
};

// Stable test names: the case's name, not its bytes.
void PrintTo(const TFreshCase& c, std::ostream* out) { *out << c.Name; }

const TFreshCase FreshCases[] = {
    {"DefaultProfile", -1},
    {"IpodMpeg4", 0},
    {"PspH264", 403},
    {"Mp3Audio", 2800},
};

class FreshStartTest : public ::testing::TestWithParam<std::tuple<TFreshCase, bool>> {};

TEST_P(FreshStartTest, TheOutputHoldsWhatThePanelShows)
{
    const auto& [profile, disc] = GetParam();
    const TSources& sources = Sources();
    if (disc && sources.DiscIso.empty())
        GTEST_SKIP() << MissingDvdTools();
    auto rig = profile.Profile < 0 ? std::make_unique<TWindowRig>(TWindowRig::TFresh{})
                                   : std::make_unique<TWindowRig>(profile.Profile);
    const fs::path source = disc ? sources.DiscIso : sources.File;
    vek::TMainWindow& w = rig->Show({QString::fromStdString(source.string())});
    ASSERT_TRUE(rig->WaitSources());
    ASSERT_EQ(w.lvFiles().RowCount(), 1);

    vek::TParameterPanel& panel = *w.ProfileArea().Panel();
    const TPanelShows shows = ReadPanel(panel);
    // The settings file holds what the panel shows, so any later start reads the same.
    const vek::TIniFile settings = rig->Settings().Ini();
    const std::string section = vek::ProfileSection(panel.Code());
    EXPECT_EQ(panel.Code(), profile.Profile < 0 ? 1 : profile.Profile);
    EXPECT_EQ(settings.ReadString(section, "paraAudioBitRate", "<none>"), shows.AudioBitRate.toStdString());
    EXPECT_EQ(settings.ReadInteger(section, "iVolume", -1), panel.Control(vek::ppVolume)->currentIndex());
    if (shows.Video) {
        EXPECT_EQ(settings.ReadString(section, "paraVideoSize", "<none>"), shows.VideoSize.toStdString());
    }

    w.Menus().Start1->trigger();
    ASSERT_TRUE(rig->WaitBatch());
    ASSERT_EQ(w.lvFiles().Row(0)->FailMessage(), QString());
    EXPECT_EQ(w.lvFiles().Row(0)->text(w.lvFiles().columnCount() - 1), QStringLiteral("100%"));
    std::vector<fs::path> outputs;
    for (const auto& entry : fs::directory_iterator(rig->Out()))
        outputs.push_back(entry.path());
    ASSERT_EQ(outputs.size(), 1u);
    const fs::path out = outputs[0];
    SCOPED_TRACE(out.string());

    const TFixtureProbe probe = ProbeMediaFixture(out);
    const std::vector<TPacketTiming> packets = ReadPacketTimings(out);
    if (shows.Video) {
        const TFixtureStream* video = probe.First("video");
        ASSERT_NE(video, nullptr) << "no video in the output";
        EXPECT_EQ(video->CodecName, CodecOf(shows.VideoEncoder));
        const QStringList size = shows.VideoSize.split(QLatin1Char('x'));
        ASSERT_EQ(size.size(), 2);
        EXPECT_EQ(video->Width, size[0].toInt());
        EXPECT_EQ(video->Height, size[1].toInt());
        const double rate = shows.FrameRate == QLatin1String("as source") ? 25.0 : shows.FrameRate.toDouble();
        EXPECT_NEAR(video->FrameRate, rate, 0.01);
        // Both sources are 4:3 pictures; the output shows them at that shape whatever its size.
        EXPECT_NEAR(video->DisplayAspect, 4.0 / 3.0, 0.02);
        const double kbits = StreamBitRate(packets, "video") / 1000;
        EXPECT_GT(kbits, shows.VideoBitRate.toDouble() * 0.25);
        // Two seconds are too short for a rate control to settle: the first pictures cost more.
        EXPECT_LT(kbits, shows.VideoBitRate.toDouble() * 1.5);
    } else {
        EXPECT_EQ(probe.CountOf("video"), 0);
    }

    const TFixtureStream* audio = probe.First("audio");
    ASSERT_NE(audio, nullptr) << "no audio in the output";
    EXPECT_EQ(audio->CodecName, CodecOf(shows.AudioEncoder));
    EXPECT_EQ(audio->SampleRate, shows.SampleRate.toInt());
    const int channels = shows.Channel.startsWith(QLatin1String("mono")) ? 1 : 2;
    EXPECT_EQ(audio->Channels, channels);
    const double audioKbits = StreamBitRate(packets, "audio") / 1000;
    EXPECT_GT(audioKbits, shows.AudioBitRate.toDouble() * 0.5);
    EXPECT_LT(audioKbits, shows.AudioBitRate.toDouble() * 1.2);
    // The sound as loud as the source, changed by the volume shown ("100%": unchanged).
    ASSERT_TRUE(shows.Volume.endsWith(QLatin1Char('%')));
    const double gainDb = 20 * std::log10(shows.Volume.chopped(1).toDouble() / 100);
    const double sourceDb = ReadAudioLevel(disc ? sources.DiscVob : sources.File).RmsDb;
    EXPECT_NEAR(ReadAudioLevel(out).RmsDb, sourceDb + gainDb, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Profiles, FreshStartTest,
                         ::testing::Combine(::testing::ValuesIn(FreshCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).Name) +
                                    (std::get<1>(info.param) ? "FromDiscTitle" : "FromFile");
                         });

} // namespace
} // namespace vektest

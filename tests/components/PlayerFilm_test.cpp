// The preview plays an NTSC film title (soft pulldown: 23.976 frames shown at 29.97 by
// repeated fields) at the film's own speed: each picture at the time of its frame, and the
// sound ending with the pictures.
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "components/DVDPlugIn.h"
#include "platform/ProgramFolder.h"
#include "tests/components/PlayerTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/VideoPattern.h"

namespace vektest {
namespace {

constexpr double FilmFrameSeconds = 1001.0 / 24000.0;
constexpr int FilmFrames = 48; // title 1 of the NTSC disc

class PlayerFilmTest : public PlayerTest {
protected:
    void SetUp() override
    {
        const std::string missing = MissingNtscDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        PlayerTest::SetUp();
        ASSERT_TRUE(vek::LoadDVDPlugIn(vek::ProgramFolder() + "LibAV", "")) << vek::DVDPlugInLastError();
    }
    void TearDown() override
    {
        player_.Close(true);
        if (vek::DVDPlugInLoaded()) {
            vek::SetDVDParams(TDVDParams{1, 0, DVD_MAX_CHAPTERS, -1, 0, 2, 0});
        }
    }

    TMemoryDisplaySurface surface_{352, 240};
    TPlayerRecorder recorder_;
    vek::TVADareva player_;
};

struct TShownPicture {
    int Number;
    double Seconds;
};

TEST_F(PlayerFilmTest, PlaysSoftPulldownFilmAtItsOwnSpeedWithTheSoundInStep)
{
    vek::SetDVDParams(TDVDParams{1, 0, DVD_MAX_CHAPTERS, -1, 0, 2, 0});
    std::mutex lock;
    std::vector<TShownPicture> shown;
    player_.Hook = true;
    player_.OnHook = [&](vek::TObject*, vek::TBitmap& bitmap, std::int64_t pts) {
        std::vector<std::uint8_t> green(static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height()));
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                green[static_cast<size_t>(y) * static_cast<size_t>(bitmap.Width()) + static_cast<size_t>(x)] =
                    bitmap.ScanLine(y)[x * 3 + 1];
            }
        }
        const int number = DecodeFixtureFrameNumber(green.data(), bitmap.Width(), bitmap.Width(), bitmap.Height());
        std::lock_guard guard(lock);
        shown.push_back({number, static_cast<double>(pts) / 1e6});
    };
    player_.TriggerEventInMainThread = false;
    recorder_.Attach(player_);
    ASSERT_TRUE(player_.Open("opendvd:" + SharedNtscTestDvd().Folder.string(), &surface_, false))
        << player_.LastErrMsg();
    const auto playback = player_.Playback();
    ASSERT_TRUE(playback && playback->HasVideo() && playback->HasAudio());
    ASSERT_TRUE(WaitUntil([&] { return recorder_.CountOf(vek::psEnd) > 0; }, 20000));
    const double start = static_cast<double>(playback->StartTime()) / 1e6;
    const double audioEnd = playback->AudioClock() - start;
    player_.Close(true);

    std::lock_guard guard(lock);
    ASSERT_GE(shown.size(), 2u);
    // Every picture at its frame's time on the film's clock: 48 pictures a title's 2.002 s,
    // not the 60 (or 120) of the rate the fields are shown at. Pictures the player drops
    // when late are not counted against it.
    const TShownPicture first = shown.front();
    EXPECT_EQ(first.Number, 0);
    for (const TShownPicture& p : shown) {
        ASSERT_GE(p.Number, 0) << "a picture without its number at " << p.Seconds << " s";
        EXPECT_NEAR(p.Seconds - first.Seconds, (p.Number - first.Number) * FilmFrameSeconds, FilmFrameSeconds / 4)
            << "frame " << p.Number;
    }
    EXPECT_EQ(shown.back().Number, FilmFrames - 1);
    // The sound (padded to whole MP2 frames, 24 ms) ends with the last picture.
    const double picturesEnd = shown.back().Seconds + FilmFrameSeconds; // from the start, as the sound
    EXPECT_NEAR(audioEnd, picturesEnd, FilmFrameSeconds + 1152.0 / 48000.0)
        << "sound " << audioEnd << " s, pictures " << picturesEnd << " s";
}

} // namespace
} // namespace vektest

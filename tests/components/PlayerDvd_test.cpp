// The preview's way of playing a DVD title: the parameters go to the plug-in first, then the
// player opens "opendvd:" with the disc path alone.
#include <cstdio>
#include <cstdlib>

#include "components/DVDPlugIn.h"
#include "platform/ProgramFolder.h"
#include "tests/components/PlayerTestSupport.h"
#include "tests/fixtures/DvdFixture.h"

namespace vektest {
namespace {

constexpr std::int64_t Second = 1000000;

class PlayerDvdTest : public PlayerTest {
protected:
    void SetUp() override
    {
        const std::string missing = MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << "cannot author the test DVD: " << missing;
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

    // Declared before the player: they must outlive its playback.
    TMemoryDisplaySurface surface_{320, 240};
    TPlayerRecorder recorder_;
    vek::TVADareva player_;
};

TEST_F(PlayerDvdTest, PlaysAndSeeksATitleSelectedThroughTheParameters)
{
    // Title 1 (3 s), all chapters, the second audio stream, the subtitle.
    vek::SetDVDParams(TDVDParams{1, 1, 3, 0xC1, 0x20, 2, 0});
    player_.TriggerEventInMainThread = false;
    recorder_.Attach(player_);
    ASSERT_TRUE(player_.Open("opendvd:" + SharedTestDvd().Folder.string(), &surface_, false)) << player_.LastErrMsg();
    const auto playback = player_.Playback();
    ASSERT_TRUE(playback);
    EXPECT_TRUE(playback->HasVideo());
    EXPECT_TRUE(playback->HasAudio());
    EXPECT_TRUE(playback->HasSubtitle());

    ASSERT_TRUE(WaitUntil([&] { return recorder_.Positions().size() >= 4; }, 5000)) << "no position reports";
    const auto positions = recorder_.Positions();
    ExpectIncreasing(positions);
    EXPECT_GT(positions.back().Position, positions.front().Position);
    EXPECT_GT(surface_.Count(), 0);

    // A seek while paused lands where asked, and the picture follows. The targets are the
    // title's key pictures (one-second GOPs): the player starts showing at a key picture.
    player_.Pause();
    for (const std::int64_t target : {2 * Second, Second}) {
        SCOPED_TRACE(testing::Message() << "seek to " << target / 1e6 << " s");
        player_.Seek(0, true, target);
        ASSERT_TRUE(Settle(surface_, player_));
        EXPECT_NEAR(player_.CurrentPosition() / 1e6, target / 1e6, 0.5);
        std::int64_t pts = 0;
        EXPECT_GT(player_.CurrentFrame(pts).Width(), 0);
        EXPECT_NEAR(pts / 1e6, target / 1e6, 0.5);
    }

    // Resumed, it plays on from there to the end of the title.
    const size_t before = recorder_.Positions().size();
    player_.Resume();
    ASSERT_TRUE(WaitUntil([&] { return recorder_.CountOf(vek::psEnd) > 0; }, 10000));
    const auto after = recorder_.Positions();
    ASSERT_GT(after.size(), before + 2);
    EXPECT_GT(after.back().Position, 2 * Second);
}

} // namespace
} // namespace vektest

/*
 * Tests frame hooks loaded from modules built for the tests: how AddFrameHook reports each failure
 * through its return code and an error line, that a module file is loaded once while each hook
 * gets its own context, that ProcessFrameHooks runs the chain in order on a picture, and that
 * contexts are released by ReleaseFrameHooks, CloseAll and the engine's destruction. The modules
 * export counters that are read through a second handle, and each test compares them with the
 * values it read first. SplitHookWords and the previewer factory's fallback are covered too.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "engine/CustomFFmpeg.h"
#include "engine/FrameHooks.h"
#include "engine/Previewer.h"
#include "platform/DynamicLibrary.h"
#include "tests/engine/EngineTestSupport.h"

using namespace vek;
using vektest::EngineTest;

namespace {

const std::string kHookDir = VEK_TEST_HOOK_DIR;
const std::string kInvert = kHookDir + "/invert_hook.so";
const std::string kNoConfigure = kHookDir + "/no_configure_hook.so";
const std::string kNoProcess = kHookDir + "/no_process_hook.so";

// Reads a test module's counter through a second handle on the same loaded module.
int Counter(const std::string& module, const char* name)
{
    TDynamicLibrary library;
    EXPECT_TRUE(library.Open(module)) << library.Error();
    auto* counter = reinterpret_cast<int (*)()>(library.Symbol(name));
    EXPECT_NE(counter, nullptr) << name;
    // A missing symbol has already failed the EXPECT above; returning -1 avoids calling through a
    // null pointer.
    return counter ? counter() : -1;
}

int LiveInvertContexts() { return Counter(kInvert, "InvertHookLiveContexts"); }

// An 8x8 luma plane with the values 0..63, row stride 8.
struct TTestPicture {
    std::vector<std::uint8_t> Luma = std::vector<std::uint8_t>(64);
    FrameHookPicture Picture{};
    TTestPicture()
    {
        std::iota(Luma.begin(), Luma.end(), 0);
        Picture.data[0] = Luma.data();
        Picture.linesize[0] = 8;
    }
    // Reads pixel (x, y) at y * 8 + x to match the stride of 8; for example (5, 5) holds 45.
    int At(int x, int y) const { return Luma[static_cast<size_t>(y * 8 + x)]; }
};

TEST_F(EngineTest, AddFrameHookReportsItsFailures)
{
    TFrameHookChain chain;
    // The codes in order: -2 for no arguments or a missing entry point, -1 for a file that does
    // not load, -22 when Configure rejects its arguments.
    EXPECT_EQ(AddFrameHook(chain, {}), -2);

    ClearLog();
    EXPECT_EQ(AddFrameHook(chain, {"/nonexistent/hook.so"}), -1);
    EXPECT_TRUE(LoggedContaining("/nonexistent/hook.so"));

    ClearLog();
    EXPECT_EQ(AddFrameHook(chain, {kNoProcess}), -2);
    EXPECT_TRUE(Logged(llError, "Failed to find Process entrypoint in " + kNoProcess));

    ClearLog();
    EXPECT_EQ(AddFrameHook(chain, {kNoConfigure, "1"}), -2);
    EXPECT_TRUE(Logged(llError, "Failed to find Configure entrypoint in " + kNoConfigure));

    ClearLog();
    const int live = LiveInvertContexts();
    EXPECT_EQ(AddFrameHook(chain, {kInvert, "a", "b", "c", "d"}), -22);
    EXPECT_TRUE(Logged(llError, "Failed to Configure " + kInvert));
    // A failed Configure must leave no live context and no chain entry behind.
    EXPECT_EQ(LiveInvertContexts(), live);
    EXPECT_TRUE(chain.Empty());
}

TEST_F(EngineTest, HookWithoutConfigureRunsWithoutContext)
{
    TFrameHookChain chain;
    ASSERT_EQ(AddFrameHook(chain, {kNoConfigure}), 0);
    ASSERT_EQ(chain.Count(), 1);
    // Without Configure no context is created, yet Process still runs once with a null context, as
    // the module's counter shows.
    EXPECT_EQ(chain.Entries[0].Context, nullptr);
    const int before = Counter(kNoConfigure, "NoConfigureHookNullContextCalls");
    TTestPicture picture;
    ProcessFrameHooks(chain, &picture.Picture, AV_PIX_FMT_GRAY8, 8, 8, 0);
    EXPECT_EQ(Counter(kNoConfigure, "NoConfigureHookNullContextCalls"), before + 1);
    ReleaseFrameHooks(chain);
    EXPECT_TRUE(chain.Empty());
}

TEST_F(EngineTest, HooksShareTheirModuleAndRunInChain)
{
    TFrameHookChain chain;
    const int live = LiveInvertContexts();
    const int modules = LoadedFrameHookModuleCount();
    ASSERT_EQ(AddFrameHook(chain, {kInvert, "0", "0", "4", "4"}), 0);
    const int afterFirst = LoadedFrameHookModuleCount();
    ASSERT_EQ(AddFrameHook(chain, {kInvert, "2", "2", "4", "4"}), 0);
    // At most one more module, because an earlier test may already have loaded the file.
    EXPECT_LE(afterFirst, modules + 1);
    EXPECT_EQ(LoadedFrameHookModuleCount(), afterFirst); // the same file is loaded once
    ASSERT_EQ(chain.Count(), 2);
    // Each add gets its own context, even though both share one module.
    EXPECT_NE(chain.Entries[0].Context, chain.Entries[1].Context);
    EXPECT_EQ(LiveInvertContexts(), live + 2);

    // The first rectangle, 0 0 4 4, covers x and y from 0 to 3; the second, 2 2 4 4, covers 2 to
    // 5. Inverting gives 255 minus the value, so (0, 0) goes from 0 to 255 and (5, 5) from 45 to
    // 210, while (3, 3) lies in both and is back at 27.
    TTestPicture picture;
    const int calls = Counter(kInvert, "InvertHookProcessCalls");
    ProcessFrameHooks(chain, &picture.Picture, AV_PIX_FMT_GRAY8, 8, 8, 40000);
    EXPECT_EQ(Counter(kInvert, "InvertHookProcessCalls"), calls + 2);
    EXPECT_EQ(picture.At(0, 0), 255);          // first rectangle only
    EXPECT_EQ(picture.At(3, 3), 3 * 8 + 3);    // both: inverted twice
    EXPECT_EQ(picture.At(5, 5), 255 - 45);     // second rectangle only
    EXPECT_EQ(picture.At(7, 0), 7);            // neither

    ReleaseFrameHooks(chain);
    EXPECT_TRUE(chain.Empty());
    EXPECT_EQ(LiveInvertContexts(), live);
}

TEST_F(EngineTest, VhookOptionAddsHooksUntilTheEngineCloses)
{
    const int live = LiveInvertContexts();
    // The option text is split into words by bars or by spaces; each option adds a hook and its
    // context to the engine's chain.
    E().SetOption("vhook", kInvert + "|1|1|2|2");
    E().SetOption("vhook", kInvert + " 0 0 8 8");
    EXPECT_TRUE(E().FrameHooksActive);
    EXPECT_EQ(E().FrameHooks.Count(), 2);
    EXPECT_EQ(LiveInvertContexts(), live + 2);

    E().CloseAll();
    EXPECT_TRUE(E().FrameHooks.Empty());
    EXPECT_EQ(LiveInvertContexts(), live);

    // InitEngine after CloseAll starts again with no hooks active; a new hook is released when the
    // engine is destroyed, without a CloseAll.
    E().InitEngine();
    EXPECT_FALSE(E().FrameHooksActive);
    E().SetOption("vhook", kInvert);
    EXPECT_EQ(LiveInvertContexts(), live + 1);
    engine_.reset(); // destruction releases them too
    EXPECT_EQ(LiveInvertContexts(), live);
}

TEST(HookWords, SplitAtBarsOrSpaces)
{
    // With a bar in the text, only bars split and spaces stay inside words; otherwise runs of
    // spaces split and empty words are dropped.
    EXPECT_EQ(SplitHookWords("a.so|x y|z"), (std::vector<std::string>{"a.so", "x y", "z"}));
    EXPECT_EQ(SplitHookWords("a.so  x y"), (std::vector<std::string>{"a.so", "x", "y"}));
    EXPECT_EQ(SplitHookWords(""), std::vector<std::string>{});
    std::string many = "m.so";
    for (int i = 0; i < 300; ++i) {
        many += " w";
    }
    // "m.so" plus 300 words gives 301 words, but no more than 254 are kept.
    EXPECT_EQ(SplitHookWords(many).size(), 254u);
}

// Records the frame number it is shown, to prove that the installed factory is the one
// CreatePreviewer uses.
class TRecordingPreviewer : public TPreviewer {
public:
    explicit TRecordingPreviewer(int* shown) : shown_(shown) {}
    bool Show(TBitmap&, int frameNumber, std::int64_t) override
    {
        *shown_ = frameNumber;
        return true;
    }

private:
    int* shown_;
};

TEST(Previewer, AnswersFalseWithoutAnImplementation)
{
    // With no factory, CreatePreviewer still returns a previewer whose Show answers false.
    SetPreviewerFactory(nullptr);
    TBitmap bitmap(4, 4);
    EXPECT_FALSE(CreatePreviewer()->Show(bitmap, 1, 0));

    int shown = 0;
    SetPreviewerFactory([&shown] { return std::make_unique<TRecordingPreviewer>(&shown); });
    EXPECT_TRUE(CreatePreviewer()->Show(bitmap, 7, 280000));
    EXPECT_EQ(shown, 7);
    // The factory is global and captures a local, so it is cleared again, and the fallback is back
    // in use.
    SetPreviewerFactory(nullptr);
    EXPECT_FALSE(CreatePreviewer()->Show(bitmap, 8, 0));
}

} // namespace

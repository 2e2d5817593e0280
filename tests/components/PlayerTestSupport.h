#pragma once
// Shared by the player tests: an in-memory display surface, a recorder for the player's
// events, the clips, and waiting that keeps the window thread's queue running.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "components/player/DisplaySurface.h"
#include "components/player/PlaybackEngine.h"
#include "components/player/CustomPlayer.h"
#include "media/FFLogger.h"
#include "media/FFmpegLoader.h"
#include "platform/MainThreadDispatcher.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/fixtures/VideoPattern.h"

namespace vektest {

// The threads of this process. A joined thread leaves /proc/self/task a moment after the
// join returns, so a count after closing waits (up to 2 s) until it is down to atMost; a
// thread that was left running never goes away and still shows.
inline int ThreadCount(int atMost = -1)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
            ++n;
        }
        if (atMost < 0 || n <= atMost || std::chrono::steady_clock::now() > deadline) {
            return n;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Keeps a copy of the last picture it was handed, as a widget would for repainting.
class TMemoryDisplaySurface : public vek::TDisplaySurface {
public:
    struct TShot {
        vek::TDisplayFrame Geometry; // plane pointers cleared
        std::vector<std::uint8_t> Y; // Geometry.Width x Geometry.Height, packed
        int Count = 0;               // pictures presented so far, this one included
    };

    TMemoryDisplaySurface(int width, int height) : width_(width), height_(height) {}

    void SetSize(int width, int height)
    {
        std::lock_guard lock(mutex_);
        width_ = width;
        height_ = height;
    }
    bool GetSize(int& width, int& height) override
    {
        std::lock_guard lock(mutex_);
        width = width_;
        height = height_;
        return true;
    }
    void Present(const vek::TDisplayFrame& frame) override
    {
        std::lock_guard lock(mutex_);
        last_.Geometry = frame;
        for (int i = 0; i < 3; ++i) {
            last_.Geometry.Planes[i] = nullptr;
        }
        last_.Y.resize(static_cast<size_t>(frame.Width) * static_cast<size_t>(frame.Height));
        for (int row = 0; row < frame.Height; ++row) {
            std::copy_n(frame.Planes[0] + static_cast<std::ptrdiff_t>(row) * frame.Pitches[0], frame.Width,
                        last_.Y.begin() + static_cast<std::ptrdiff_t>(row) * frame.Width);
        }
        ++last_.Count;
        presented_.notify_all();
    }

    TShot Last()
    {
        std::lock_guard lock(mutex_);
        return last_;
    }
    int Count()
    {
        std::lock_guard lock(mutex_);
        return last_.Count;
    }
    // The fixture frame number in the last picture; -1 when none or unreadable.
    int LastFrameNumber()
    {
        const TShot shot = Last();
        if (shot.Y.empty()) {
            return -1;
        }
        return DecodeFixtureFrameNumber(shot.Y.data(), shot.Geometry.Width, shot.Geometry.Width,
                                        shot.Geometry.Height);
    }

private:
    std::mutex mutex_;
    std::condition_variable presented_;
    int width_;
    int height_;
    TShot last_;
};

// Everything the player reported, with the wall time of each report.
class TPlayerRecorder {
public:
    struct TPosition {
        std::int64_t Position;
        double Wall; // seconds since Attach
    };

    void Attach(vek::TCustomPlayer& player)
    {
        start_ = std::chrono::steady_clock::now();
        player.OnPosition = [this](vek::TObject*, std::int64_t pts) {
            std::lock_guard lock(mutex_);
            positions_.push_back({pts, Elapsed()});
        };
        player.OnState = [this](vek::TObject*, vek::TPlayState state) {
            std::lock_guard lock(mutex_);
            states_.push_back(state);
            stateWall_.push_back(Elapsed());
            stateThreads_.push_back(std::this_thread::get_id());
        };
    }
    double Elapsed() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    std::vector<TPosition> Positions()
    {
        std::lock_guard lock(mutex_);
        return positions_;
    }
    std::vector<vek::TPlayState> States()
    {
        std::lock_guard lock(mutex_);
        return states_;
    }
    std::vector<std::thread::id> StateThreads()
    {
        std::lock_guard lock(mutex_);
        return stateThreads_;
    }
    int CountOf(vek::TPlayState state)
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(states_.begin(), states_.end(), state));
    }
    // Wall time of the first report of the state; -1 when none.
    double FirstWall(vek::TPlayState state)
    {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < states_.size(); ++i) {
            if (states_[i] == state) {
                return stateWall_[i];
            }
        }
        return -1;
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
    std::vector<TPosition> positions_;
    std::vector<vek::TPlayState> states_;
    std::vector<double> stateWall_;
    std::vector<std::thread::id> stateThreads_;
};

// Records the logger's lines while it exists. Declare it before the player whose lines it
// records, so that it outlives the player's threads.
class TLogCapture {
public:
    struct TLine {
        vek::TObject* Sender;
        vek::TLogLevel Level;
        std::string Msg;
    };
    TLogCapture()
    {
        vek::FFLogger().OnLog = [this](vek::TObject* sender, std::uint32_t, vek::TLogLevel level,
                                       const std::string& msg) {
            std::lock_guard lock(mutex_);
            lines_.push_back({sender, level, msg});
        };
    }
    ~TLogCapture() { vek::FFLogger().OnLog = nullptr; }
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    std::vector<TLine> Lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<TLine> lines_;
};

// Waits up to timeoutMs for done(), running the calls queued for the window thread (this
// thread) meanwhile.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto* queued = dynamic_cast<vek::TQueuedDispatcher*>(&vek::MainThreadDispatcher());
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        if (queued && queued->IsMainThread()) {
            queued->WaitAndProcess(5);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

// Waits until neither the picture on the surface nor the player's position has changed for
// half a second (a paused playback has shown what it was asked to); false after timeoutMs.
inline bool Settle(TMemoryDisplaySurface& surface, vek::TCustomPlayer& player, int timeoutMs = 8000)
{
    int count = surface.Count();
    std::int64_t position = player.CurrentPosition();
    auto since = std::chrono::steady_clock::now();
    return WaitUntil(
        [&] {
            if (surface.Count() != count || player.CurrentPosition() != position) {
                count = surface.Count();
                position = player.CurrentPosition();
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(500);
        },
        timeoutMs);
}

// Lets the playback go on for ms, keeping the window thread's queue running.
inline void Play(int ms) { WaitUntil([] { return false; }, ms); }

// The player's libraries, a temporary folder and clips made once for the whole program.
class PlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // This thread is the window thread of every player test.
        vek::MainThreadDispatcher().IsMainThread();
    }

    void SetUp() override
    {
        ASSERT_TRUE(vek::FFmpegLoader().Load(vek::PlayerLibSet)) << vek::FFmpegLoader().LastError();
        vek::FFLogger().TriggerEventInMainThread = false;
    }

    // A clip of the shared folder, written on first use.
    static std::filesystem::path Clip(const std::string& name, const TMediaFixture& media)
    {
        static TTempDir dir("vekplayer");
        static std::mutex mutex;
        static std::map<std::string, std::filesystem::path> made;
        std::lock_guard lock(mutex);
        auto it = made.find(name);
        if (it != made.end()) {
            return it->second;
        }
        const std::filesystem::path path = dir / name;
        WriteMediaFixture(path, media);
        made[name] = path;
        return path;
    }

    static TMediaFixture AudioVideo(double seconds, const std::string& container = "mp4")
    {
        TMediaFixture m;
        m.Container = container;
        m.Duration = seconds;
        return m;
    }
    static TMediaFixture VideoOnly(double seconds)
    {
        TMediaFixture m = AudioVideo(seconds);
        m.Audio.Present = false;
        return m;
    }
    static TMediaFixture AudioOnly(double seconds, const std::string& container)
    {
        TMediaFixture m;
        m.Container = container;
        m.Duration = seconds;
        m.Video.Present = false;
        return m;
    }

    // Position reports must only grow.
    static void ExpectIncreasing(const std::vector<TPlayerRecorder::TPosition>& positions)
    {
        for (size_t i = 1; i < positions.size(); ++i) {
            EXPECT_GT(positions[i].Position, positions[i - 1].Position) << "report " << i;
        }
    }
};

} // namespace vektest

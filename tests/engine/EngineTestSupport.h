/*
 * Base fixture for the engine tests. SetUp loads the converter libraries, has the shared logger
 * append each line to a mutex-guarded list through OnLog, and creates and initialises a fresh
 * engine. TearDown destroys the engine before it unhooks the logger and restores the logger's info
 * level and main-thread setting. Log() returns a copy taken under the lock, so Logged and
 * LoggedContaining search a snapshot while a conversion thread may still be appending. Fingerprint
 * turns the option state into one string, so a test can compare the state before and after with a
 * single equality.
 */
#pragma once
// Shared by the engine tests: an initialised engine with the libraries loaded, the log lines
// it produced, and a fingerprint of its option state to prove that a failed option changed
// nothing.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"
#include "media/FFmpegLoader.h"

namespace vektest {

struct TLogLine {
    vek::TLogLevel Level;
    std::string Text;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed load stops the test at once with the loader's reason; InitEngine below needs
        // the libraries to create its option contexts.
        ASSERT_TRUE(vek::FFmpegLoader().Load(vek::ConverterLibSet)) << vek::FFmpegLoader().LastError();
        vek::TFFLogger& logger = vek::FFLogger();
        // TearDown sets this back to true.
        logger.TriggerEventInMainThread = false;
        // Debug level lets every line reach the list; TearDown lowers it to info again.
        logger.SetLogLevel(vek::llDebug);
        // The lambda captures this, which is why TearDown must clear OnLog before the fixture goes
        // away.
        logger.OnLog = [this](vek::TObject*, std::uint32_t, vek::TLogLevel level, const std::string& text) {
            std::lock_guard lock(logMutex_);
            log_.push_back({level, text});
        };
        engine_ = std::make_unique<vek::TCustomFFmpeg>();
        engine_->InitEngine();
    }

    void TearDown() override
    {
        // The engine goes first, while OnLog still points here, so lines it logs while closing are
        // still recorded.
        engine_.reset();
        vek::FFLogger().OnLog = nullptr;
        vek::FFLogger().TriggerEventInMainThread = true;
        vek::FFLogger().SetLogLevel(vek::llInfo);
    }

    vek::TCustomFFmpeg& E() { return *engine_; }

    // Returns a copy made under the lock rather than a reference, so callers may loop over it
    // while lines are still being added.
    std::vector<TLogLine> Log()
    {
        std::lock_guard lock(logMutex_);
        return log_;
    }
    void ClearLog()
    {
        std::lock_guard lock(logMutex_);
        log_.clear();
    }
    // Whether a line with exactly this text was logged at this level.
    bool Logged(vek::TLogLevel level, const std::string& text)
    {
        for (const TLogLine& line : Log()) {
            if (line.Level == level && line.Text == text) {
                return true;
            }
        }
        return false;
    }
    bool LoggedContaining(const std::string& part)
    {
        for (const TLogLine& line : Log()) {
            if (line.Text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Every option value an option can change, as text.
    static std::string Fingerprint(const vek::TCustomFFmpeg& e)
    {
        std::ostringstream s;
        // Fields are separated by '|' and list items by ',' or ';', so a value moving from one
        // field to the next still changes the text.
        s << e.FormatName << '|' << e.FrameWidth << 'x' << e.FrameHeight << '|' << e.FrameAspectRatio << '|'
          << e.FramePixFmt << '|' << e.AudioSampleFmt << '|' << e.CropTop << ',' << e.CropBottom << ','
          << e.CropLeft << ',' << e.CropRight << '|';
        for (int m : e.MaxFrames) {
            s << m << ',';
        }
        s << '|' << e.FrameRate.num << '/' << e.FrameRate.den << '|' << e.VideoQScale << '|';
        // Each matrix prints its entries or "none", so an absent matrix and a present all-zero
        // matrix give different text.
        for (const auto* matrix : {e.IntraMatrix.get(), e.InterMatrix.get()}) {
            if (matrix) {
                for (auto c : *matrix) {
                    s << c << ',';
                }
            } else {
                s << "none";
            }
            s << '|';
        }
        s << e.RcOverride << '|' << e.VideoCodecName << '|' << e.AudioCodecName << '|' << e.SubtitleCodecName << '|'
          << e.VideoCodecTag << ',' << e.AudioCodecTag << ',' << e.SubtitleCodecTag << '|' << e.VideoStreamCopy
          << e.AudioStreamCopy << e.SubtitleStreamCopy << '|' << e.VideoLanguage << ',' << e.AudioLanguage << ','
          << e.SubtitleLanguage << '|' << e.Metadata.size() << '|' << e.StreamMaps.size() << '|'
          << e.MetadataMaps.size() << '|';
        for (int id : e.StreamIdMap) {
            s << id << ',';
        }
        // Only nonzero time stamp scales are printed; an "itsscale" of "0:2" adds "2;" to an
        // otherwise empty field.
        for (const auto& row : e.InputTsScale) {
            for (double scale : row) {
                if (scale != 0) {
                    s << scale << ';';
                }
            }
        }
        s << '|' << e.RecordingTime << ',' << e.StartTime << ',' << e.RecordingTimestamp << ','
          << e.InputTsOffsetPending << ',' << e.TotalDuration << '|' << e.Pass << '|' << e.VideoFilters << '|'
          << e.FrameHooks.Count() << e.FrameHooksActive << '|' << e.VideoBitstreamFilters.size()
          << e.AudioBitstreamFilters.size() << e.SubtitleBitstreamFilters.size() << '|'
          << e.PendingCodecOptions[AVMEDIA_TYPE_VIDEO].Items().size() << ','
          << e.PendingFormatOptions.Items().size() << '|' << e.AudioSampleRate << ',' << e.AudioChannels << ','
          << e.AudioQScale << ',' << e.AudioVolume << '|' << e.MuxPreload << ',' << e.MuxMaxDelay << '|'
          << e.Verbose << '|' << e.LimitFileSize << '|' << e.OptionContexts.OptionNames.size() << '|'
          << e.PacketDump << e.HexDump << e.CopyTs << e.ExitOnError << e.IntraOnly << e.VideoDisable << e.AudioDisable
          << e.SubtitleDisable << '|' << e.VstatsFileName << '|' << e.VideoSyncMethod << ',' << e.AudioSyncMethod
          << ',' << e.AudioDriftThreshold << ',' << e.DtsDeltaThreshold;
        // The video codec context is printed only when it exists, so the string is shorter before
        // InitEngine or after CloseAll; bit rate and GOP size are kept there, for example "b"
        // 500000 in the reset test.
        if (const AVCodecContext* video = e.OptionContexts.CodecContexts[AVMEDIA_TYPE_VIDEO]) {
            s << '|' << video->bit_rate << ',' << video->gop_size;
        }
        return s.str();
    }

    std::unique_ptr<vek::TCustomFFmpeg> engine_;

private:
    // Guards log_, which the logger callback may fill from a conversion thread while the test
    // reads it.
    std::mutex logMutex_;
    std::vector<TLogLine> log_;
};

} // namespace vektest

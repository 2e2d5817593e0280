/*
 * Table-driven checks of the option builder, which turns a stored profile and a list row into the
 * encoder's output and input option records for a source file or a DVD title. Each case starts
 * from one video profile and an "lbox" row and applies its Setup. It then runs BuildOptionsForFile
 * or BuildOptionsForTitle and compares every field, through Describe, against default records plus
 * the case's changes. A TFixedFrameSizeAnswer gives a fixed reply to the frame-size question and
 * counts the asks. Further tables cover non-square sources, title subtitles by container and
 * display aspects, and the last tests read profiles from the two settings files and run the whole
 * path from a probed clip.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/GlobalObject.h"
#include "app/core/OptionBuilder.h"
#include "app/core/ProfileParams.h"
#include "components/AVProbe.h"
#include "media/FFmpegLoader.h"
#include "platform/ConvertError.h"
#include "platform/IniFile.h"
#include "tests/fixtures/MediaFixture.h"

using namespace vek;

namespace {

// Every field, one per line, so that a failed comparison shows exactly what differs.
std::string Describe(const TOutputOptions& o, const TInputOptions& i)
{
    // Both records go into one text, so a single string comparison covers every field, input ones
    // included.
    std::ostringstream s;
    s << "FileName=" << o.FileName << "\nFileFormat=" << o.FileFormat << "\nPacketSize=" << o.PacketSize
      << "\nMuxRate=" << o.MuxRate << "\nMuxDelay=" << o.MuxDelay << "\nMuxPreload=" << o.MuxPreload
      << "\nAudioCodec=" << o.AudioCodec << "\nAudioPreset=" << o.AudioPreset << "\nDisableAudio=" << o.DisableAudio
      << "\nAudioVolume=" << o.AudioVolume << "\nAudioChannels=" << o.AudioChannels
      << "\nAudioSampleRate=" << o.AudioSampleRate << "\nAudioBitrate=" << o.AudioBitrate
      << "\nAudioBitrateTolerance=" << o.AudioBitrateTolerance << "\nAudioLanguage=" << o.AudioLanguage
      << "\nAudioSync=" << o.AudioSync << "\nAudioTag=" << o.AudioTag << "\nVideoCodec=" << o.VideoCodec
      << "\nVideoPreset=" << o.VideoPreset << "\nDisableVideo=" << o.DisableVideo << "\nFrameRate=" << o.FrameRate
      << "\nFrameSize=" << o.FrameSize << "\nAspectRatio=" << o.AspectRatio << "\nCropTop=" << o.CropTop
      << "\nCropBottom=" << o.CropBottom << "\nCropLeft=" << o.CropLeft << "\nCropRight=" << o.CropRight
      << "\nGopSize=" << o.GopSize << "\nVideoBitrate=" << o.VideoBitrate << "\nMaxRate=" << o.MaxRate
      << "\nMinRate=" << o.MinRate << "\nVideoBitrateTolerance=" << o.VideoBitrateTolerance
      << "\nBufferSize=" << o.BufferSize << "\nVideoSync=" << o.VideoSync << "\nVideoTag=" << o.VideoTag
      << "\nVideoFilters=" << o.VideoFilters << "\nVideoLanguage=" << o.VideoLanguage
      << "\nSubtitleCodec=" << o.SubtitleCodec << "\nSubtitlePreset=" << o.SubtitlePreset
      << "\nDisableSubtitle=" << o.DisableSubtitle << "\nSubtitleLanguage=" << o.SubtitleLanguage
      << "\nBurnSubtitle=" << o.BurnSubtitle
      << "\nInputSync=" << o.InputSync << "\nCopyTS=" << o.CopyTS << "\nStartTime=" << o.StartTime
      << "\nRecordingTime=" << o.RecordingTime << "\nTimeStamp=" << o.Metadata.TimeStamp
      << "\nYear=" << o.Metadata.Year << "\nTitle=" << o.Metadata.Title << "\nTarget=" << o.Target
      << "\nNorm=" << o.Norm << "\nDefaultNorm=" << o.DefaultNorm << "\nCustomHook=" << o.CustomHook
      << "\nJoin=" << o.Join << "\nExtOptions=" << o.ExtOptions << "\nIn.FileName=" << i.FileName
      << "\nIn.FileFormat=" << i.FileFormat << "\nIn.StartTime=" << i.StartTime << "\nIn.ProgramID=" << i.ProgramID
      << "\nIn.ExtOptions=" << i.ExtOptions << "\n";
    return s.str();
}

// File cases go through BuildOptionsForFile with a TSourceVideo; Title cases go through
// BuildOptionsForTitle with a TDVDTitleInfo.
enum TKind { File, Title };

struct TBuilderCase {
    const char* Name;
    TKind Kind;
    // The profile and row start as a video profile (mpeg4, 320x240, libfaac) and a row in
    // "lbox" without crop; the case changes what it needs.
    std::function<void(TProfileParams&, TlvFilesRecord&)> Setup;
    // Source picture size in pixels; for titles it becomes the info's Width and Height.
    int SourceWidth;
    int SourceHeight;
    // What the records hold afterwards, as changes to the untouched defaults.
    std::function<void(TOutputOptions&, TInputOptions&)> Expect;
    bool Answer = false;     // to the frame-size question
    int Asked = 0;           // times the question is expected
    // Cases are brace-initialized in field order, so a case that changes VideoStreams must also
    // spell out Answer and Asked, as NoVideoStreamInFile does with false, 0, 0.
    int VideoStreams = 1;
    // Bits per second that a file's "as source" or unusable video bit rate falls back to.
    int SourceBitRate = 1200000;
    // The title set's aspect attribute. None the builder knows by default, so a title's shape
    // is its stored size and the cases show the arithmetic of square pixels; the shape
    // cases below give titles 4:3 and 16:9.
    int TitleAspectCode = -1;
};

// Only format, video encoder, size and audio encoder are set. The other fields keep their
// TProfileParams defaults, which VideoDefaults shows as 512 kbps video, 29.97 fps, 2 channels,
// 44100 Hz, 128 kbps audio and volume 3.
TProfileParams VideoProfile()
{
    TProfileParams p;
    p.Format = "mp4";
    p.VideoEncoder = "mpeg4";
    p.VideoSize = "320x240";
    p.AudioEncoder = "libfaac";
    return p;
}

// The fields every video profile of the cases sets the same way.
void VideoDefaults(TOutputOptions& o)
{
    o.VideoCodec = "mpeg4";
    // Rates in the profile are in kilobits and come out multiplied by 1000: 512 becomes 512000,
    // and 128 becomes 128000.
    o.VideoBitrate = 512000;
    o.FrameRate = "29.97";
    // The crop is written as zeros in every video case without crop, so the expectation sets all
    // four explicitly.
    o.CropTop = o.CropBottom = o.CropLeft = o.CropRight = 0;
    o.AudioCodec = "libfaac";
    o.AudioChannels = 2;
    o.AudioVolume = 3;
    o.AudioSampleRate = 44100;
    o.AudioBitrate = 128000;
}

// An audio-only profile disables video and subtitles and also passes vn=1 on the input side. No
// frame rate, size, crop or video bit rate is written.
void AudioOnlyDefaults(TOutputOptions& o, TInputOptions& i)
{
    o.AudioCodec = "libfaac";
    o.AudioChannels = 2;
    o.AudioSampleRate = 44100;
    o.AudioBitrate = 128000;
    o.AudioVolume = 3;
    o.DisableVideo = true;
    o.DisableSubtitle = true;
    i.ExtOptions = "vn=1";
}

// Setup for cases that keep the starting profile and the "lbox" row as they are.
void None(TProfileParams&, TlvFilesRecord&) {}

void Zoom(TlvFilesRecord& r, const char* mode) { r.ZoomMode = mode; }

std::vector<TBuilderCase> Cases()
{
    return {
        // Disc targets.
        {"PalDvdInCapitalsFile", File,
            [](TProfileParams& p, TlvFilesRecord&) {
                // Format names match without regard to case: "PAL-DVD" gives Target 3 and Norm 1.
                p.Format = "PAL-DVD";
                p.VideoSize = "720x576";
                p.VideoEncoder = "mpeg2video";
            },
            720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                // For a file with a disc format, only target, norm and aspect are written. Codec,
                // rates, audio and crop stay at their defaults, unlike the title cases below,
                // which go on to fill them.
                o.Target = 3;
                o.Norm = 1;
                o.AspectRatio = "16:9";
            }},
        {"NtscDvdOtherSizeIs4by3File", File,
            [](TProfileParams& p, TlvFilesRecord&) {
                p.Format = "ntsc-dvd";
                // The NTSC format with a 720x576 profile size gives Norm 2, and the aspect comes
                // out 4:3, not the PAL case's 16:9.
                p.VideoSize = "720x576";
            },
            720, 480,
            [](TOutputOptions& o, TInputOptions&) {
                o.Target = 3;
                o.Norm = 2;
                o.AspectRatio = "4:3";
            }},
        {"NtscSvcdFile", File, [](TProfileParams& p, TlvFilesRecord&) { p.Format = "ntsc-svcd"; }, 720, 480,
            [](TOutputOptions& o, TInputOptions&) {
                // SVCD is Target 2, beside VCD's 1 and DVD's 3 in the other cases.
                o.Target = 2;
                o.Norm = 2;
                o.AspectRatio = "4:3";
            }},
        {"PalVcdTitleGoesOn", Title,
            [](TProfileParams& p, TlvFilesRecord& r) {
                p.Format = "pal-vcd";
                p.VideoEncoder = "mpeg1video";
                p.VideoSize = "352x288";
                Zoom(r, "full");
            },
            720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                // A title with a disc format gets the target and norm and then the ordinary video
                // options, and the full zoom keeps the 352x288 frame.
                VideoDefaults(o);
                o.VideoCodec = "mpeg1video";
                o.Target = 1;
                o.Norm = 1;
                o.FrameSize = "352x288";
                o.AspectRatio = "4:3"; // a VCD's frame shows at 4:3 whatever its pixel count
            }},
        {"PalDvdTitleWithMpeg2KeepsNorm", Title,
            [](TProfileParams& p, TlvFilesRecord& r) {
                p.Format = "pal-dvd";
                p.VideoEncoder = "mpeg2video";
                p.VideoSize = "720x576";
                Zoom(r, "");
            },
            720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoCodec = "mpeg2video";
                o.Target = 3;
                o.Norm = 1;
                o.AspectRatio = "16:9";
            }},
        // Video encoders.
        {"Mpeg2VideoIsDvdWithAutomaticNorm", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // The mpeg2video encoder alone makes the target a DVD, with no norm chosen.
                p.VideoEncoder = "mpeg2video";
                Zoom(r, "");
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoCodec = "mpeg2video";
                o.Target = 3;
            }},
        {"FlvEncoderLeavesCodecToFormat", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // The flv encoder leaves VideoCodec empty, and the flv format is written as the
                // file format.
                p.VideoEncoder = "flv";
                p.Format = "flv";
                Zoom(r, "");
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoCodec = "";
                o.FileFormat = "flv";
            }},
        {"EncoderNamesAreExact", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // Encoder names are compared exactly: "MPEG4" is not mpeg4 and leaves VideoCodec
                // empty, unlike format names.
                p.VideoEncoder = "MPEG4";
                Zoom(r, "");
            },
            320, 240, [](TOutputOptions& o, TInputOptions&) { VideoDefaults(o); o.VideoCodec = ""; }},
        {"X264ForIpod", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                p.VideoEncoder = "libx264";
                p.Format = "iPod";
                Zoom(r, "");
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                // With libx264, the preset follows the format: libx264-ipod, -psp, -ps3, and -mp4
                // for the profile's mp4. The iPod and PSP formats are also written to FileFormat
                // as spelled, while ps3 and mp4 leave it at its default.
                VideoDefaults(o);
                o.VideoCodec = "libx264";
                o.VideoPreset = "libx264-ipod";
                o.FileFormat = "iPod"; // as written in the format file
            }},
        {"X264ForPsp", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                p.VideoEncoder = "libx264";
                p.Format = "PSP";
                Zoom(r, "");
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoCodec = "libx264";
                o.VideoPreset = "libx264-psp";
                o.FileFormat = "PSP";
            }},
        {"X264ForPs3AndOthers", Title,
            [](TProfileParams& p, TlvFilesRecord& r) {
                p.VideoEncoder = "libx264";
                p.Format = "ps3";
                Zoom(r, "");
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoCodec = "libx264";
                o.VideoPreset = "libx264-ps3";
            }},
        {"X264ForMp4", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                p.VideoEncoder = "libx264";
                Zoom(r, "");
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoCodec = "libx264";
                o.VideoPreset = "libx264-mp4";
            }},
        // Audio-only profiles.
        {"AudioOnlyDefaults", File,
            [](TProfileParams& p, TlvFilesRecord&) {
                // A video encoder of spaces only counts as none, so the profile is audio-only, and
                // a missing audio encoder gives libfaac.
                p.VideoEncoder = "  ";
                p.AudioEncoder.reset();
            },
            320, 240, AudioOnlyDefaults},
        {"AudioOnlyAsSourceAndNonPositive", Title,
            [](TProfileParams& p, TlvFilesRecord&) {
                p.VideoEncoder = "";
                p.AudioEncoder = "libmp3lame";
                p.Channel = "as source";
                p.SampleRate = "0";
                p.AudioBitRate = "as source";
                // "as source" channels and bit rate, a zero sample rate and a volume of 256 all
                // leave their options at the defaults. Only the codec and the disabled video and
                // subtitles show.
                p.Volume = "256";
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions& i) {
                o.AudioCodec = "libmp3lame";
                o.DisableVideo = true;
                o.DisableSubtitle = true;
                i.ExtOptions = "vn=1";
            }},
        {"AudioOnlyZeroChannelsIgnored", File,
            [](TProfileParams& p, TlvFilesRecord&) {
                p.VideoEncoder = "";
                // In an audio-only profile, zero channels are skipped and stay -1, while 96.5 kbps
                // becomes 96500 bits.
                p.Channel = "0";
                p.AudioBitRate = "96.5";
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions& i) {
                AudioOnlyDefaults(o, i);
                o.AudioCodec = "libfaac";
                o.AudioChannels = -1;
                o.AudioBitrate = 96500;
            }},
        // Audio of video profiles.
        {"VideoProfileAudio", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // libamr_nb is written as the codec name libopencore_amrnb. 12.2 kbps becomes
                // 12200, and volume 512 is passed on.
                p.AudioEncoder = "libamr_nb";
                p.Channel = "0";
                p.SampleRate = "8000";
                p.AudioBitRate = "12.2";
                p.Volume = "512";
                Zoom(r, "");
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.AudioCodec = "libopencore_amrnb";
                o.AudioChannels = 0; // no lower bound for video profiles
                o.AudioSampleRate = 8000;
                o.AudioBitrate = 12200;
                o.AudioVolume = 512;
            }},
        {"VideoProfileWithoutAudioEncoder", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // With no audio encoder in a video profile, audio is disabled with an empty codec.
                // The 256 volume, the "as source" values and the negative bit rate leave each
                // audio number at -1.
                p.AudioEncoder.reset();
                p.Volume = "256";
                p.Channel = "as source";
                p.SampleRate = "as source";
                p.AudioBitRate = "-5";
                Zoom(r, "");
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.AudioCodec = "";
                o.DisableAudio = true;
                o.AudioChannels = -1;
                o.AudioVolume = -1;
                o.AudioSampleRate = -1;
                o.AudioBitrate = -1;
            }},
        {"NoVideoStreamInFile", File, [](TProfileParams&, TlvFilesRecord& r) { Zoom(r, "full"); }, 0, 0,
            [](TOutputOptions& o, TInputOptions&) {
                // With no video stream, video is disabled after the codec is set. No bit rate,
                // frame rate, crop or size is written, and the question is never asked.
                o.VideoCodec = "mpeg4";
                o.DisableVideo = true;
                o.AudioCodec = "libfaac";
                o.AudioChannels = 2;
                o.AudioVolume = 3;
                o.AudioSampleRate = 44100;
                o.AudioBitrate = 128000;
            },
            false, 0, 0},
        // Rates and container.
        {"BitRateAsSourceFile", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // "as source" takes the file's 1200000 bit/s from TSourceVideo, and an "as source"
                // frame rate is left empty.
                p.VideoBitRate = "as source";
                p.FrameRate = "as source";
                p.Format = "avi";
                Zoom(r, "");
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoBitrate = 1200000;
                o.FrameRate = "";
                o.FileFormat = "avi";
            }},
        {"BitRateNotIntegerFile", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // A fractional video bit rate falls back to the source's rate, and a zero frame
                // rate is left empty.
                p.VideoBitRate = "1.5";
                p.FrameRate = "0";
                Zoom(r, "");
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoBitrate = 1200000;
                o.FrameRate = "";
            }},
        {"BitRateZeroFileSetsNothing", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // A zero bit rate leaves VideoBitrate at -1, while "25" is written as given.
                p.VideoBitRate = "0";
                p.FrameRate = "25";
                Zoom(r, "");
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoBitrate = -1;
                o.FrameRate = "25";
            }},
        {"BitRateAsSourceTitle", Title,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // A title has no source bit rate to copy, so "as source" leaves VideoBitrate at
                // -1.
                p.VideoBitRate = "as source";
                p.Format = "MPEGTS";
                Zoom(r, "");
            },
            720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoBitrate = -1;
                o.FileFormat = "MPEGTS";
            }},
        // Frame size.
        {"SizeMissingHeightAnsweredNo", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // "320x" lacks a height, so the question is asked once. Answering No takes the
                // source size 720x576 and its pixel counts as the aspect.
                p.VideoSize = "320x";
                Zoom(r, "full");
            },
            720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "720x576";
                o.AspectRatio = "720:576";
            },
            false, 1},
        {"SizeNullAnsweredYes", Title,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // "null" is asked about too. Yes takes the default 320x240 named in the question
                // text, and the title's 720x576 reduces to 5:4.
                p.VideoSize = "null";
                Zoom(r, "full");
            },
            720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "320x240";
                o.AspectRatio = "5:4"; // the title's stored shape, its frame filled
            },
            true, 1},
        {"SizeStartingWithX", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // A size with no width is malformed the same way, and Yes gives 320x240.
                p.VideoSize = "x240";
                Zoom(r, "full");
            },
            720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "320x240";
                o.AspectRatio = "5:4";
            },
            true, 1},
        {"SizeAsSource", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // "as source" takes the source size without asking, with its pixel counts as the
                // aspect.
                p.VideoSize = "as source";
                Zoom(r, "full");
            },
            640, 360,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "640x360";
                o.AspectRatio = "640:360";
            }},
        // An odd source size reaches no encoder: it is made even, whichever way it came.
        {"SizeAsSourceOddIsMadeEven", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // 721x481 rounds down to 720x480 on both sides.
                p.VideoSize = "as source";
                Zoom(r, "full");
            },
            721, 481,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "720x480";
                o.AspectRatio = "720:480";
            }},
        {"SizeAnsweredNoOddSourceIsMadeEven", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                p.VideoSize = "320x";
                Zoom(r, "full");
            },
            721, 481,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "720x480";
                o.AspectRatio = "720:480";
            },
            false, 1},
        {"SizePartOddTakesSourceEven", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // The width part of "abcx201" is not a number, so the source width 640 is used and
                // the odd 201 drops to 200. Lbox then fits 640x360 into 640x200: 200 × 640 / 360 ≈
                // 355.6 is taken as 354. That leaves 286 columns, whose odd half of 143 moves the
                // pad to 142 and the width to 356.
                p.VideoSize = "abcx201";
                Zoom(r, "lbox");
            },
            640, 360,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoFilters = "crop=0:0:640:360,scale=356:200,pad=640:200:142:0";
            }},
        {"SizePartsNotIntegerTakeSource", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // The question is not asked. The full zoom keeps the 640x200 frame and shows it at
                // the source's 16:9 shape, 640:360 reduced.
                p.VideoSize = "abcx200";
                Zoom(r, "full");
            },
            640, 360,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "640x200";
                o.AspectRatio = "16:9";
            }},
        {"H263SnapsTo352x288", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // For h263, 320x240 becomes 352x288 and 640x480 becomes 704x576, while 176x100 and
                // 128x96 are kept as given.
                p.VideoEncoder = "h263";
                Zoom(r, "full");
            },
            720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoCodec = "h263";
                o.FrameSize = "352x288";
                o.AspectRatio = "5:4";
            }},
        {"H263SnapsTo704x576", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                p.VideoEncoder = "h263";
                p.VideoSize = "640x480";
                Zoom(r, "full");
            },
            720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoCodec = "h263";
                o.FrameSize = "704x576";
                o.AspectRatio = "5:4";
            }},
        {"H263SmallSizeStays", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                p.VideoEncoder = "h263";
                p.VideoSize = "176x100";
                Zoom(r, "full");
            },
            720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoCodec = "h263";
                o.FrameSize = "176x100";
                o.AspectRatio = "5:4";
            }},
        {"H263ListedSizeStays", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                p.VideoEncoder = "h263";
                p.VideoSize = "128x96";
                Zoom(r, "full");
            },
            720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoCodec = "h263";
                o.FrameSize = "128x96";
                o.AspectRatio = "5:4";
            }},
        // Zoom "full".
        {"FullWithCrop", File,
            [](TProfileParams&, TlvFilesRecord& r) {
                Zoom(r, "full");
                r.CropTop = 8;
                r.CropBottom = 6;
            },
            720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.CropTop = 8;
                o.CropBottom = 6;
                o.FrameSize = "320x240";
                o.AspectRatio = "360:281"; // what the crop leaves, 720x562
            }},
        // Zoom "lbox".
        {"LboxFilePillarbox", File, None, 720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                // 720x576 is narrower than 4:3, so the height is 240 and the width 240 × 720 / 576
                // = 300, centred with (320 − 300) / 2 = 10 columns each side.
                VideoDefaults(o);
                o.VideoFilters = "crop=0:0:720:576,scale=300:240,pad=320:240:10:0";
            }},
        {"LboxFileLetterbox", File, None, 720, 480,
            [](TOutputOptions& o, TInputOptions&) {
                // 720x480 is wider than 4:3, so the width is 320 and the height 320 × 480 / 720 ≈
                // 213.3. That is cut to the even 212, leaving 28 rows split 14 above and 14 below.
                VideoDefaults(o);
                o.VideoFilters = "crop=0:0:720:480,scale=320:212,pad=320:240:0:14";
            }},
        // Pads stay even when the space left is 2 mod 4 (62 rows, 18 columns).
        {"LboxFileLetterboxOddHalf", File, None, 854, 480,
            [](TOutputOptions& o, TInputOptions&) {
                // 320 × 480 / 854 ≈ 179.9 gives the even 178, leaving 62 rows. Half is 31, so the
                // pad drops to 30 and the picture grows to 180.
                VideoDefaults(o);
                o.VideoFilters = "crop=0:0:854:480,scale=320:180,pad=320:240:0:30";
            }},
        {"LboxFilePillarboxOddHalf", File, None, 906, 720,
            [](TOutputOptions& o, TInputOptions&) {
                // 240 × 906 / 720 = 302 leaves 18 columns; half is 9, so the pad is 8 and the
                // width 304.
                VideoDefaults(o);
                o.VideoFilters = "crop=0:0:906:720,scale=304:240,pad=320:240:8:0";
            }},
        {"LboxTitleLetterboxOddHalf", Title, None, 854, 480,
            [](TOutputOptions& o, TInputOptions&) {
                // Without crop, a title's scale goes into FrameSize and AspectRatio, and only the
                // pad is a filter.
                VideoDefaults(o);
                o.FrameSize = "320x180";
                o.AspectRatio = "320:180";
                o.VideoFilters = "pad=320:240:0:30";
            }},
        {"LboxFileSameSize", File, [](TProfileParams& p, TlvFilesRecord&) { p.VideoSize = "640x480"; }, 640, 480,
            [](TOutputOptions& o, TInputOptions&) {
                // A source already at the frame's size still gets all three filters, with zero
                // pads.
                VideoDefaults(o);
                o.VideoFilters = "crop=0:0:640:480,scale=640:480,pad=640:480:0:0";
                o.FrameSize = "640x480";
                o.AspectRatio = "640:480";
            }},
        {"LboxFileWithCrop", File,
            [](TProfileParams&, TlvFilesRecord& r) {
                // Crops of 8 left, 8 right and 4 top leave 704x476 starting at 8:4. 320 × 476 /
                // 704 ≈ 216.4 gives 216 rows, with 12 rows of pad each side.
                r.CropLeft = 8;
                r.CropRight = 8;
                r.CropTop = 4;
            },
            720, 480,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.VideoFilters = "crop=8:4:704:476,scale=320:216,pad=320:240:0:12";
            }},
        {"LboxTitleNoCrop", Title, None, 720, 480,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "320x212";
                o.AspectRatio = "320:212";
                o.VideoFilters = "pad=320:240:0:14";
            }},
        {"LboxTitleWithCrop", Title, [](TProfileParams&, TlvFilesRecord& r) { r.CropTop = 8; }, 720, 480,
            [](TOutputOptions& o, TInputOptions&) {
                // A title with crop gets the full crop, scale and pad chain and no frame size.
                // 720x472 gives 320 × 472 / 720 ≈ 209.8, so 208 rows and 16 rows of pad each side.
                // Only AspectRatio records the scaled shape.
                VideoDefaults(o);
                o.AspectRatio = "320:208";
                o.VideoFilters = "crop=0:8:720:472,scale=320:208,pad=320:240:0:16";
            }},
        {"LboxTitleSameSize", Title, [](TProfileParams& p, TlvFilesRecord&) { p.VideoSize = "720x576"; }, 720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "720x576";
                o.AspectRatio = "720:576";
                o.VideoFilters = "pad=720:576:0:0";
            }},
        // Zoom "pan".
        {"PanWideSource", File, [](TProfileParams&, TlvFilesRecord& r) { Zoom(r, "pan"); }, 1280, 720,
            [](TOutputOptions& o, TInputOptions&) {
                // Pan cuts the sides of a source wider than 4:3: 1280 × (1280/720 − 4/3) ≈ 568.9
                // is taken as 568, so 284 columns each side. The frame is the profile's 320x240
                // with aspect 320:240.
                VideoDefaults(o);
                o.CropLeft = o.CropRight = 284;
                o.FrameSize = "320x240";
                o.AspectRatio = "320:240";
            }},
        {"PanWideSourceWithLeftCrop", Title,
            [](TProfileParams&, TlvFilesRecord& r) {
                // The row's left crop of 10 is added to the 284 found for the whole width, and
                // both sides come out at 294.
                Zoom(r, "pan");
                r.CropLeft = 10;
            },
            1280, 720,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.CropLeft = o.CropRight = 294;
                o.FrameSize = "320x240";
                o.AspectRatio = "320:240";
            }},
        {"PanSquareSource", File, [](TProfileParams&, TlvFilesRecord& r) { Zoom(r, "pan"); }, 480, 480,
            [](TOutputOptions& o, TInputOptions&) {
                // A source narrower than 4:3 is cut top and bottom: 480 × (4/3 − 1) = 160 rows, 80
                // from each edge.
                VideoDefaults(o);
                o.CropTop = o.CropBottom = 80;
                o.FrameSize = "320x240";
                o.AspectRatio = "320:240";
            }},
        {"PanExactly4by3", Title, [](TProfileParams&, TlvFilesRecord& r) { Zoom(r, "pan"); }, 640, 480,
            [](TOutputOptions& o, TInputOptions&) {
                // An exact 4:3 source needs no cut, so all crops stay 0.
                VideoDefaults(o);
                o.FrameSize = "320x240";
                o.AspectRatio = "320:240";
            }},
        // 1.5 - 4/3 in extended precision is a hair below 1/6: v = 119, not 120.
        {"Pan720x480", File, [](TProfileParams&, TlvFilesRecord& r) { Zoom(r, "pan"); }, 720, 480,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                // 119 halves to 59, taken down to the even 58 per side.
                o.CropLeft = o.CropRight = 58;
                o.FrameSize = "320x240";
                o.AspectRatio = "320:240";
            }},
        {"PanNoHeightLeft", File,
            [](TProfileParams&, TlvFilesRecord& r) {
                // Top and bottom crops that take all 480 rows leave no picture to measure, so pan
                // adds no crop.
                Zoom(r, "pan");
                r.CropTop = 240;
                r.CropBottom = 240;
            },
            720, 480,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "320x240";
                o.AspectRatio = "320:240";
            }},
        // Zoom "center".
        {"CenterTaller", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // Center places the source unscaled in a black pad: 320x240 in a 320x480 frame
                // gets 120 rows above and below.
                Zoom(r, "center");
                p.VideoSize = "320x480";
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "320x480";
                o.AspectRatio = "320:480";
                o.VideoFilters = "pad=320:480:0:120:black";
            }},
        {"CenterWider", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // For a wider target, the frame keeps the source's 320x240, while the pad and
                // aspect take the 640x240 target, with 160 columns each side.
                Zoom(r, "center");
                p.VideoSize = "640x240";
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "320x240";
                o.AspectRatio = "640:240";
                o.VideoFilters = "pad=640:240:160:0:black";
            }},
        {"CenterSmallerSameRatio", File, [](TProfileParams&, TlvFilesRecord& r) { Zoom(r, "center"); }, 640, 480,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "320x240";
                o.AspectRatio = "320:240";
                o.VideoFilters = "pad=640:480:0:0:black";
            }},
        {"CenterLargerSameRatio", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                Zoom(r, "center");
                p.VideoSize = "640x480";
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "640x480";
                o.AspectRatio = "640:480";
                o.VideoFilters = "pad=320:240:0:0:black";
            }},
        {"CenterSmallerNarrower", File, [](TProfileParams&, TlvFilesRecord& r) { Zoom(r, "center"); }, 720, 576,
            [](TOutputOptions& o, TInputOptions&) {
                // For a 720x576 source larger than the target, the frame becomes 300x240 to keep
                // the target's height, and the pad widens the 720-wide picture by 10 columns each
                // side to 740.
                VideoDefaults(o);
                o.FrameSize = "300x240";
                o.AspectRatio = "320:240";
                o.VideoFilters = "pad=740:576:10:0:black";
            }},
        {"CenterSmallerWider", File, [](TProfileParams&, TlvFilesRecord& r) { Zoom(r, "center"); }, 720, 480,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "320x240";
                o.AspectRatio = "320:240";
                o.VideoFilters = "pad=320:240:0:14:black";
            }},
        {"CenterSameSize", File, [](TProfileParams&, TlvFilesRecord& r) { Zoom(r, "center"); }, 320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "320x240";
                o.AspectRatio = "320:240";
                o.VideoFilters = "pad=320:240:0:0:black";
            }},
        {"CenterIsForFilesOnly", Title, [](TProfileParams&, TlvFilesRecord& r) { Zoom(r, "center"); }, 720, 576,
            [](TOutputOptions& o, TInputOptions&) { VideoDefaults(o); }},
        {"UnknownZoomDoesNothing", File, [](TProfileParams&, TlvFilesRecord& r) { Zoom(r, "orig"); }, 720, 576,
            [](TOutputOptions& o, TInputOptions&) { VideoDefaults(o); }},
        {"ZeroTargetSizeIsSurvived", File,
            [](TProfileParams& p, TlvFilesRecord& r) {
                // A 0x0 size is written through as 0x0 and 0:0 without failing, and the pad keeps
                // the source's 320x240.
                p.VideoSize = "0x0";
                Zoom(r, "center");
            },
            320, 240,
            [](TOutputOptions& o, TInputOptions&) {
                VideoDefaults(o);
                o.FrameSize = "0x0";
                o.AspectRatio = "0:0";
                o.VideoFilters = "pad=320:240:0:0:black";
            }},
    };
}

class BuildOptions : public testing::TestWithParam<TBuilderCase> {};

TEST_P(BuildOptions, FillsTheRecords)
{
    const TBuilderCase& c = GetParam();
    TProfileParams profile = VideoProfile();
    TlvFilesRecord row;
    // Every case starts from an "lbox" row. Zoom(r, "") in a Setup clears it, so that case expects
    // no zoom filters or frame size.
    row.ZoomMode = "lbox";
    c.Setup(profile, row);

    TOutputOptions expectedOut;
    TInputOptions expectedIn;
    // Expectations start from default-built records, so any field the builder writes that the case
    // did not name shows up in the Describe comparison.
    c.Expect(expectedOut, expectedIn);
    if (c.Kind == Title) {
        expectedOut.DisableSubtitle = true; // the rows choose "Default": no subtitle
    }

    TOutputOptions out;
    TInputOptions in;
    // The fixed answer gives the same reply on every ask and counts the asks, which are compared
    // with c.Asked.
    TFixedFrameSizeAnswer question(c.Answer);
    if (c.Kind == File) {
        // TSourceVideo takes stream count, width, height and bit rate in that order. The display
        // aspect is left at 0, so a file's shape comes from its stored size, as FileDisplayAspect
        // does for 640x480 below.
        TSourceVideo source{c.VideoStreams, c.SourceWidth, c.SourceHeight, c.SourceBitRate};
        BuildOptionsForFile(row, profile, out, source, in, question);
    } else {
        TDVDTitleInfo title{};
        // Titles get the case's aspect code, -1 by default, which the builder does not know, so
        // their shape is the stored size.
        title.AspectRatio = c.TitleAspectCode;
        title.Width = c.SourceWidth;
        title.Height = c.SourceHeight;
        BuildOptionsForTitle(row, profile, out, title, in, question);
    }
    EXPECT_EQ(Describe(out, in), Describe(expectedOut, expectedIn));
    EXPECT_EQ(question.AskCount(), c.Asked);
}

INSTANTIATE_TEST_SUITE_P(Table, BuildOptions, testing::ValuesIn(Cases()),
    [](const testing::TestParamInfo<TBuilderCase>& info) { return std::string(info.param.Name); });

// Sources whose pixels are not square: the zoom arithmetic works on the picture as shown
// (a 16:9 title of 720x576 is a picture 1024 wide), and the output's aspect gives its frame
// the shape of what it holds.
struct TShapeCase {
    const char* Name;
    TKind Kind;
    int Width;
    int Height;
    double Aspect; // titles: the title set's attribute (0 4:3, 3 16:9); files: the display aspect
    // The profile's VideoSize text, so "as source" works as in the main table.
    const char* Size;
    const char* Zoom;
    // Row crop from the top. The defaulted fields after Filters are given only by cases that need
    // them, in field order.
    int CropTop;
    const char* FrameSize;
    const char* AspectRatio;
    const char* Filters;
    int CropSides = 0;   // left and right (pan)
    // The profile's format; disc and DV formats change the aspect written.
    const char* Format = "mp4";
    int CropBottom = 0;  // the row's other margins
    int CropLeftRight = 0;
};

// A 16:9 title of 720x576 is taken as 1024x576. LboxWideTitle fits that into 320x240 as 320x180
// with 30 rows of pad. LboxWideTitleWithCrop keeps 720x568, shown as 1024x568, so 320 × 568 / 1024
// = 177.5 gives 176 rows and 32 of pad. LboxNarrowTitleWideFrame puts a 4:3 title in 1280x720 as
// 960x720 with 160 columns each side.
std::vector<TShapeCase> ShapeCases()
{
    // In FullWideTitleCropped, 72 rows off top and bottom leave 720x432, shown 1024 wide: 1024:432
    // reduces by 16 to 64:27. In FullWideFileCroppedSides, 90 columns off each side leave 540 of
    // 720, shown 540 × 1024 / 720 = 768 wide over 576 rows. That is 4:3 like the 640x480 frame, so
    // the aspect is written as the frame's pixel counts.
    return {
        // Full: the frame is filled and shown at the source's shape, its pixels made as wide as
        // that needs (anamorphic); "as source" keeps the source's pixels.
        {"FullWideTitleIntoDeviceFrame", Title, 720, 576, 3, "320x240", "full", 0, "320x240", "16:9", ""},
        {"FullWideTitleIntoLargeFrame", Title, 720, 576, 3, "640x480", "full", 0, "640x480", "16:9", ""},
        {"FullNarrowTitleIntoDeviceFrame", Title, 720, 576, 0, "320x240", "full", 0, "320x240", "320:240", ""},
        {"FullNarrowTitleIntoWideFrame", Title, 720, 576, 0, "1280x720", "full", 0, "1280x720", "4:3", ""},
        {"FullWideFileIntoDeviceFrame", File, 720, 576, 16.0 / 9.0, "320x240", "full", 0, "320x240", "16:9", ""},
        {"FullSquareWideFileIntoDeviceFrame", File, 1280, 720, 0, "320x240", "full", 0, "320x240", "16:9", ""},
        {"FullSquareFileIntoItsShape", File, 1280, 720, 0, "640x360", "full", 0, "640x360", "640:360", ""},
        // The crop's part of the picture is what is shown: its shape, as shown in the source.
        {"FullWideTitleCropped", Title, 720, 576, 3, "320x240", "full", 72, "320x240", "64:27", "", 0, "mp4", 72},
        // The 4:3 middle of a 16:9 picture fills a 4:3 frame with square pixels.
        {"FullWideFileCroppedSides", File, 720, 576, 16.0 / 9.0, "640x480", "full", 0, "640x480", "640:480", "", 90,
         "mp4", 0, 90},
        {"FullWideTitleAsSource", Title, 720, 576, 3, "as source", "full", 0, "720x576", "16:9", ""},
        {"FullNarrowTitleAsSource", Title, 720, 576, 0, "as source", "full", 0, "720x576", "4:3", ""},
        {"FullWideFileAsSource", File, 720, 576, 16.0 / 9.0, "as source", "full", 0, "720x576", "16:9", ""},
        // Letterbox: bars top and bottom for 16:9 in 4:3, none for 4:3.
        {"LboxWideTitle", Title, 720, 576, 3, "320x240", "lbox", 0, "320x180", "320:180", "pad=320:240:0:30"},
        {"LboxNarrowTitle", Title, 720, 576, 0, "320x240", "lbox", 0, "320x240", "320:240", "pad=320:240:0:0"},
        {"LboxWideTitleWideFrame", Title, 720, 576, 3, "1280x720", "lbox", 0, "1280x720", "1280:720",
         "pad=1280:720:0:0"},
        {"LboxNarrowTitleWideFrame", Title, 720, 576, 0, "1280x720", "lbox", 0, "960x720", "960:720",
         "pad=1280:720:160:0"},
        // With crop the engine's frame before the filters is the title's own: square pixels.
        {"LboxWideTitleWithCrop", Title, 720, 576, 3, "320x240", "lbox", 8, "", "720:576",
         "crop=0:8:720:568,scale=320:176,pad=320:240:0:32"},
        // A crop keeps its shape inside the bars: 504x256 of a 16:9 title shows 716.8 wide, 2.8:1,
        // so a 640x360 frame holds it 640x228 with 66 rows above and below.
        {"LboxWideTitleCropped504x256", Title, 720, 576, 3, "640x360", "lbox", 160, "", "720:576",
         "crop=108:160:504:256,scale=640:228,pad=640:360:0:66", 0, "mp4", 160, 108},
        {"LboxWideFileCropped504x256", File, 720, 576, 16.0 / 9.0, "640x360", "lbox", 160, "", "720:576",
         "crop=108:160:504:256,scale=640:228,pad=640:360:0:66", 0, "mp4", 160, 108},
        // A tall crop of a square file gets bars at the sides: 200x300 in 320x240 is 160x240.
        {"LboxSquareFileCroppedTall", File, 640, 480, 0, "320x240", "lbox", 90, "", "",
         "crop=220:90:200:300,scale=160:240,pad=320:240:80:0", 0, "mp4", 90, 220},
        {"LboxWideTitleAsSource", Title, 720, 576, 3, "as source", "lbox", 0, "720x576", "16:9", "pad=720:576:0:0"},
        {"LboxWideFile", File, 720, 576, 16.0 / 9.0, "320x240", "lbox", 0, "", "720:576",
         "crop=0:0:720:576,scale=320:180,pad=320:240:0:30"},
        {"LboxWideFileAsSource", File, 720, 576, 16.0 / 9.0, "as source", "lbox", 0, "720x576", "16:9",
         "crop=0:0:720:576,scale=720:576,pad=720:576:0:0"},
        // Disc frames show at the disc's aspect: a 4:3 title in a 16:9 DVD frame gets side bars.
        {"LboxNarrowTitleDvdWide", Title, 720, 576, 0, "720x576", "lbox", 0, "540x576", "4:3",
         "pad=720:576:90:0", 0, "pal-dvd"},
        {"LboxWideTitleDvdWide", Title, 720, 576, 3, "720x576", "lbox", 0, "720x576", "16:9", "pad=720:576:0:0", 0,
         "pal-dvd"},
        {"LboxWideTitleVcd", Title, 720, 576, 3, "352x288", "lbox", 0, "352x216", "16:9", "pad=352:288:0:36", 0,
         "pal-vcd"},
        // DV frames show at 4:3 or 16:9, whichever the title is nearer.
        {"FullWideTitleDv", Title, 720, 576, 3, "720x576", "full", 0, "720x576", "16:9", "", 0, "dv"},
        {"FullNarrowTitleDv", Title, 720, 576, 0, "720x480", "full", 0, "720x480", "4:3", "", 0, "dv"},
        {"FullWideTitleVcd", Title, 720, 576, 3, "352x288", "full", 0, "352x288", "4:3", "", 0, "pal-vcd"},
        // Pan and scan: a 4:3 title is already 4:3; a 16:9 one loses its sides (4/9 x 720 comes
        // out a hair below 320 in extended precision, as in the square cases: v = 319).
        {"PanNarrowTitle", Title, 720, 576, 0, "320x240", "pan", 0, "320x240", "320:240", ""},
        {"PanWideTitle", Title, 720, 576, 3, "320x240", "pan", 0, "320x240", "320:240", "", 158},
    };
}

// The title's chosen subtitle by container: a track of the disc's bitmaps where the container
// carries them (DVB subtitles in transport streams), drawn into the picture elsewhere, none
// for "Default".
struct TTitleSubtitleCase {
    const char* Format;
    // The row's chosen subtitle stream; 0 chooses none.
    int SubtitleID;
    const char* Codec;
    bool Disable;
    bool Burn;
};

class BuildOptionsTitleSubtitle : public testing::TestWithParam<TTitleSubtitleCase> {};

TEST_P(BuildOptionsTitleSubtitle, TrackDrawnOrNone)
{
    const TTitleSubtitleCase& c = GetParam();
    TProfileParams profile = VideoProfile();
    profile.Format = c.Format;
    TlvFilesRecord row;
    row.ZoomMode = "lbox";
    row.SubtitleID = c.SubtitleID;
    TDVDTitleInfo title{};
    title.Width = 720;
    title.Height = 576;
    TOutputOptions out;
    TInputOptions in;
    TFixedFrameSizeAnswer question(true);
    BuildOptionsForTitle(row, profile, out, title, in, question);
    // Format names match regardless of case (MATROSKA). DVD, VOB, MPEG and Matroska copy the
    // bitmaps, mpegts converts them to dvbsub, and the other containers draw them in. A subtitle
    // of 0 disables subtitles without drawing in any container.
    EXPECT_EQ(out.SubtitleCodec, c.Codec);
    EXPECT_EQ(out.DisableSubtitle, c.Disable);
    EXPECT_EQ(out.BurnSubtitle, c.Burn);
}

INSTANTIATE_TEST_SUITE_P(Formats, BuildOptionsTitleSubtitle,
    testing::Values(TTitleSubtitleCase{"matroska", 0x20, "copy", false, false},
                    TTitleSubtitleCase{"MATROSKA", 0x21, "copy", false, false},
                    TTitleSubtitleCase{"pal-dvd", 0x20, "copy", false, false},
                    TTitleSubtitleCase{"ntsc-dvd", 0x20, "copy", false, false},
                    TTitleSubtitleCase{"vob", 0x20, "copy", false, false},
                    TTitleSubtitleCase{"mpeg", 0x20, "copy", false, false},
                    TTitleSubtitleCase{"mpegts", 0x20, "dvbsub", false, false},
                    TTitleSubtitleCase{"avi", 0x20, "", true, true},
                    TTitleSubtitleCase{"mp4", 0x20, "", true, true},
                    TTitleSubtitleCase{"ipod", 0x20, "", true, true},
                    TTitleSubtitleCase{"mov", 0x20, "", true, true},
                    TTitleSubtitleCase{"flv", 0x20, "", true, true},
                    TTitleSubtitleCase{"asf", 0x20, "", true, true},
                    TTitleSubtitleCase{"3gp", 0x20, "", true, true},
                    TTitleSubtitleCase{"pal-vcd", 0x20, "", true, true},
                    TTitleSubtitleCase{"matroska", 0, "", true, false},
                    TTitleSubtitleCase{"avi", 0, "", true, false}),
    [](const testing::TestParamInfo<TTitleSubtitleCase>& info) {
        // Test names may hold only letters, digits and underscores, so '-' is removed. The ID is
        // printed in decimal, and the appended index keeps every name unique.
        std::string name = info.param.Format;
        std::erase(name, '-');
        return name + "_" + std::to_string(info.param.SubtitleID) + "_" + std::to_string(info.index);
    });

class BuildOptionsShape : public testing::TestWithParam<TShapeCase> {};

TEST_P(BuildOptionsShape, FollowsThePictureAsShown)
{
    const TShapeCase& c = GetParam();
    TProfileParams profile = VideoProfile();
    profile.Format = c.Format;
    profile.VideoSize = c.Size;
    TlvFilesRecord row;
    row.ZoomMode = c.Zoom;
    row.CropTop = c.CropTop;
    row.CropBottom = c.CropBottom;
    // Left and right crops are equal in every row of this table. CropSides checks the output's pan
    // crop, not the row's.
    row.CropLeft = row.CropRight = c.CropLeftRight;
    TOutputOptions out;
    TInputOptions in;
    // No shape case has a malformed size, so the question must never be asked.
    TFixedFrameSizeAnswer question(false);
    if (c.Kind == File) {
        // A file case's Aspect is the display aspect, with 0 meaning the stored size. A title
        // case's Aspect is cast to the title set's code.
        TSourceVideo source{1, c.Width, c.Height, 1000000, c.Aspect};
        BuildOptionsForFile(row, profile, out, source, in, question);
    } else {
        TDVDTitleInfo title{};
        title.Width = c.Width;
        title.Height = c.Height;
        title.AspectRatio = static_cast<int>(c.Aspect);
        BuildOptionsForTitle(row, profile, out, title, in, question);
    }
    EXPECT_EQ(out.FrameSize, c.FrameSize);
    EXPECT_EQ(out.AspectRatio, c.AspectRatio);
    EXPECT_EQ(out.VideoFilters, c.Filters);
    EXPECT_EQ(out.CropLeft, c.CropSides);
    EXPECT_EQ(out.CropRight, c.CropSides);
    EXPECT_EQ(question.AskCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, BuildOptionsShape, testing::ValuesIn(ShapeCases()),
    [](const testing::TestParamInfo<TShapeCase>& info) { return std::string(info.param.Name); });

TEST(DisplayAspect, OfTitlesAndFiles)
{
    TDVDTitleInfo title{};
    title.Width = 720;
    title.Height = 576;
    title.AspectRatio = 3;
    // Code 3 is 16:9 and code 0 is 4:3, whatever the stored size.
    EXPECT_EQ(TitleDisplayAspect(title).Num, 16);
    EXPECT_EQ(TitleDisplayAspect(title).Den, 9);
    title.AspectRatio = 0;
    EXPECT_EQ(TitleDisplayAspect(title).Num, 4);
    EXPECT_EQ(TitleDisplayAspect(title).Den, 3);
    title.AspectRatio = 2; // not an aspect a disc may name: the stored size
    // 720:576 reduces by 144 to 5:4.
    EXPECT_EQ(TitleDisplayAspect(title).Num, 5);
    EXPECT_EQ(TitleDisplayAspect(title).Den, 4);

    struct TFileCase {
        int Width;
        int Height;
        float Aspect;
        std::int64_t Num;
        std::int64_t Den;
    };
    // A file's aspect value is matched to a small ratio: 1280/720 gives 16:9, and 1440x1080,
    // stored 4:3, shows 16:9 because the given aspect wins. With 0, the stored size is reduced:
    // 352:288 by 32 to 11:9.
    for (const TFileCase& f : {TFileCase{720, 576, 16.0f / 9.0f, 16, 9}, TFileCase{720, 480, 4.0f / 3.0f, 4, 3},
                               TFileCase{1280, 720, 1280.0f / 720.0f, 16, 9}, TFileCase{640, 480, 0.0f, 4, 3},
                               TFileCase{1440, 1080, 16.0f / 9.0f, 16, 9}, TFileCase{352, 288, 0.0f, 11, 9}}) {
        SCOPED_TRACE(std::to_string(f.Width) + "x" + std::to_string(f.Height));
        const TDisplayAspect a = FileDisplayAspect(TSourceVideo{1, f.Width, f.Height, 0, f.Aspect});
        EXPECT_EQ(a.Num, f.Num);
        EXPECT_EQ(a.Den, f.Den);
    }
}

TEST(BuildOptionsErrors, MalformedVolumeThrowsTheConversionError)
{
    // The volume is parsed in both the video and the audio-only path, so "loud" must throw in
    // each.
    for (bool audioOnly : {false, true}) {
        TProfileParams profile = VideoProfile();
        if (audioOnly) {
            // An empty encoder makes the profile audio-only, as the "" cases in the table show.
            profile.VideoEncoder.clear();
        }
        profile.Volume = "loud";
        TlvFilesRecord row;
        TOutputOptions out;
        TInputOptions in;
        TFixedFrameSizeAnswer question(false);
        try {
            BuildOptionsForFile(row, profile, out, TSourceVideo{1, 320, 240, 0}, in, question);
            // Reaching this line means the builder returned without throwing.
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "'loud' is not a valid integer value");
        }
    }
}

TEST(BuildOptionsErrors, QuestionTextsAreTheWindowsTexts)
{
    EXPECT_STREQ(FrameSizeQuestionCaption, "Warning");
    // The question offers 320x240, the size a Yes answer writes in the size cases.
    EXPECT_STREQ(FrameSizeQuestionText, "Error output Video Size.Use the default size 320x240?");
}

// The profile as stored: "Format" in the format file, the user's choices in the settings
// file, both under "formatInfo" + code.
class ProfileFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // Only paths are built here, and nothing creates the files, so the first test reads from
        // files that do not exist.
        settingsPath = (temp / "vekdvdtoaviconverter.ini").string();
        formatPath = (temp / "vekaviformat.ini").string();
    }

    vektest::TTempDir temp{"vekprofile"};
    std::string settingsPath;
    std::string formatPath;
};

TEST_F(ProfileFiles, MissingKeysGiveTheDefaults)
{
    // With no files every key takes its default: the format is "null", and the audio encoder is
    // absent rather than empty.
    const TProfileParams p = ReadProfileParams(settingsPath, formatPath, 2105);
    EXPECT_EQ(p.Format, "null");
    EXPECT_EQ(p.VideoEncoder, "");
    EXPECT_EQ(p.VideoBitRate, "512");
    EXPECT_EQ(p.FrameRate, "29.97");
    EXPECT_EQ(p.VideoSize, "null");
    EXPECT_FALSE(p.AudioEncoder.has_value());
    EXPECT_EQ(p.Channel, "2");
    EXPECT_EQ(p.SampleRate, "44100");
    EXPECT_EQ(p.AudioBitRate, "128");
    EXPECT_EQ(p.Volume, "3");
}

TEST_F(ProfileFiles, StoredKeysAreReadFromTheirSections)
{
    TIniFile settings(settingsPath);
    TIniFile format(formatPath);
    // Sections are "formatInfo" followed by the decimal code. Format is read from the format file,
    // and every para key from the settings file.
    format.WriteString("formatInfo2105", "Format", "ipod");
    format.WriteString("formatInfo3", "Format", "avi");
    settings.WriteString("formatInfo2105", "paraVideoEncoder", "libx264");
    settings.WriteString("formatInfo2105", "paraVideoBitRate", "768");
    settings.WriteString("formatInfo2105", "paraFrameRate", "25");
    settings.WriteString("formatInfo2105", "paraVideoSize", "480x272");
    settings.WriteString("formatInfo2105", "paraAudioEncoder", "");
    settings.WriteString("formatInfo2105", "paraChannel", "1");
    settings.WriteString("formatInfo2105", "paraSampleRate", "48000");
    settings.WriteString("formatInfo2105", "paraAudioBitRate", "96");
    settings.WriteString("formatInfo2105", "paraVolume", "256");
    // Code 3 sees only its own section, so 2105's values do not reach it, and its unset video bit
    // rate keeps "512".
    settings.WriteString("formatInfo3", "paraVideoEncoder", "mpeg4");

    // This overload takes the TIniFile objects instead of paths.
    const TProfileParams p = ReadProfileParams(settings, format, 2105);
    EXPECT_EQ(p.Format, "ipod");
    EXPECT_EQ(p.VideoEncoder, "libx264");
    EXPECT_EQ(p.VideoBitRate, "768");
    EXPECT_EQ(p.FrameRate, "25");
    EXPECT_EQ(p.VideoSize, "480x272");
    ASSERT_TRUE(p.AudioEncoder.has_value()); // present though empty: no default
    EXPECT_EQ(*p.AudioEncoder, "");
    EXPECT_EQ(p.Channel, "1");
    EXPECT_EQ(p.SampleRate, "48000");
    EXPECT_EQ(p.AudioBitRate, "96");
    EXPECT_EQ(p.Volume, "256");

    const TProfileParams other = ReadProfileParams(settings, format, 3);
    EXPECT_EQ(other.Format, "avi");
    EXPECT_EQ(other.VideoEncoder, "mpeg4");
    EXPECT_EQ(other.VideoBitRate, "512");
}

// The whole path the window takes for a file row: settings files through the global
// object, the source facts from the media probe of a real clip.
TEST_F(ProfileFiles, FileRowFromProbeAndGlobalObject)
{
    // A failed load stops the test at once with the loader's error text, before any probe step
    // runs.
    ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError();
    const auto clip = temp / "clip.mp4";
    vektest::TMediaFixture media;
    // With an "as source" size and full zoom, the 320x176 clip should come through as its own size
    // and shape.
    media.Video.Width = 320;
    media.Video.Height = 176;
    media.Duration = 0.5;
    ASSERT_TRUE(vektest::WriteMediaFixture(clip, media));

    TIniFile settings(settingsPath);
    TIniFile(formatPath).WriteString("formatInfo101", "Format", "mov");
    settings.WriteString("formatInfo101", "paraVideoEncoder", "mpeg4");
    settings.WriteString("formatInfo101", "paraVideoSize", "as source");
    settings.WriteString("formatInfo101", "paraVideoBitRate", "as source");
    settings.WriteString("formatInfo101", "paraAudioEncoder", "aac");

    // The global object is pointed at the two files here. BuildOptionsForFile is given profile
    // code 101 and the global object instead of a profile, and looks the profile up itself.
    TGlobalObject global(edAVI, temp.Path().string() + "/");
    global.SetSettingsIniPath(settingsPath);
    global.SetFormatIniPath(formatPath);

    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(clip.string())) << probe.LastErrMsg();
    TVideoStreamInfo video;
    // The probe's own reading of the video stream's bit rate is the value "as source" must copy.
    probe.GetVideoStreamInfo(-1, video);

    TlvFilesRecord row;
    row.ZoomMode = "full";
    TOutputOptions out;
    TInputOptions in;
    TFixedFrameSizeAnswer question(true);
    BuildOptionsForFile(row, 101, out, probe, in, question, global);
    EXPECT_EQ(out.VideoCodec, "mpeg4");
    EXPECT_EQ(out.FileFormat, "mov");
    EXPECT_EQ(out.FrameSize, "320x176");
    EXPECT_EQ(out.AspectRatio, "320:176");
    EXPECT_EQ(out.VideoBitrate, video.BitRate);
    EXPECT_EQ(out.AudioCodec, "aac");
    EXPECT_EQ(question.AskCount(), 0);

    // SourceVideoOf gives the TSourceVideo built from a probe: one video stream and the clip's
    // size.
    const TSourceVideo source = SourceVideoOf(probe);
    EXPECT_EQ(source.VideoStreamCount, 1);
    EXPECT_EQ(source.Width, 320);
    EXPECT_EQ(source.Height, 176);

    // A file without video: the builder's audio path.
    const auto tone = temp / "tone.wav";
    vektest::TMediaFixture audio;
    // The tone fixture has no video stream, so the same row and code 101 take the builder's audio
    // path.
    audio.Video.Present = false;
    audio.Duration = 0.3;
    ASSERT_TRUE(vektest::WriteMediaFixture(tone, audio));
    TAVProbe toneProbe;
    ASSERT_TRUE(toneProbe.LoadFile(tone.string())) << toneProbe.LastErrMsg();
    TOutputOptions toneOut;
    TInputOptions toneIn;
    BuildOptionsForFile(row, 101, toneOut, toneProbe, toneIn, question, global);
    EXPECT_TRUE(toneOut.DisableVideo);
    // No frame size is written for a source without video.
    EXPECT_EQ(toneOut.FrameSize, "");
    EXPECT_EQ(toneOut.AudioCodec, "aac");
}

} // namespace

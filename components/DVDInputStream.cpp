#include "components/DVDInputStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "components/LanguageCodes.h"
#include "media/FFLogger.h"

namespace vek {

// The plug-in's negative errno values are the libraries' AVERROR(errno) codes on this platform.
static_assert(AVERROR(EIO) == -EIO, "AVERROR(e) is -e");

std::unique_ptr<TCustomStream> TDVDInputStream::Open(std::shared_ptr<TDynamicLibrary> library,
                                                     const TDVDStreamFunctions& functions, const std::string& name,
                                                     int flags, int* error)
{
    if (flags & AVIO_FLAG_WRITE) {
        *error = AVERROR(EACCES);
        return nullptr;
    }
    int code = 0;
    TDVDStream* stream = functions.Open(name.c_str(), &code);
    if (!stream) {
        *error = code < 0 ? code : AVERROR(EIO);
        return nullptr;
    }
    return std::make_unique<TDVDInputStream>(std::move(library), functions, stream);
}

TDVDInputStream::TDVDInputStream(std::shared_ptr<TDynamicLibrary> library, const TDVDStreamFunctions& functions,
                                 TDVDStream* stream)
    : library_(std::move(library)), functions_(functions), stream_(stream)
{
}

TDVDInputStream::~TDVDInputStream() { functions_.Close(stream_); }

int TDVDInputStream::Read(std::uint8_t* buffer, int size)
{
    const int n = functions_.Read(stream_, buffer, size);
    // The libraries only see an error code; the plug-in's reason goes to the log once.
    if (n < 0 && !readErrorLogged_ && functions_.LastError) {
        readErrorLogged_ = true;
        FFLogger().Log(nullptr, llError, functions_.LastError());
    }
    return n;
}

int TDVDInputStream::Write(const std::uint8_t*, int) { return AVERROR(EBADF); }

std::int64_t TDVDInputStream::Seek(std::int64_t offset, int whence)
{
    if (whence == AVSEEK_SIZE) {
        return functions_.Size(stream_);
    }
    return functions_.Seek(stream_, offset, whence);
}

std::vector<std::pair<std::string, std::string>> TDVDInputStream::ConversionOptions() const
{
    TDVDParams params{};
    if (!functions_.GetParams || functions_.GetParams(stream_, &params) == 0) {
        return {};
    }
    std::vector<std::pair<std::string, std::string>> options;
    if (params.AudioChannels > 0) {
        options.emplace_back("ac", std::to_string(params.AudioChannels));
    }
    // 0 asks for nothing, so a deinterlacing the task's own options ask for stays.
    if (params.Deinterlace != 0) {
        options.emplace_back("deinterlace", "1");
    }
    return options;
}

} // namespace vek

namespace vek {

namespace {

// The format library's program-stream demuxer names MPEG audio by its start code (0x1C0 + n)
// and the private-stream substreams (AC-3, DTS, LPCM, subpictures) by their substream id.
int DemuxerStreamId(int dvdStreamId) { return dvdStreamId >= 0xC0 && dvdStreamId <= 0xDF ? dvdStreamId + 0x100 : dvdStreamId; }

// The subtitle decoder's header: the picture size and the 16 colours, as VobSub index files
// write them.
std::string SubpictureHeader(const TDVDStreamInfo& info)
{
    std::string text;
    char line[64];
    if (info.Width > 0 && info.Height > 0) {
        std::snprintf(line, sizeof line, "size: %dx%d\n", info.Width, info.Height);
        text += line;
    }
    if (info.PaletteValid) {
        text += "palette: ";
        for (int i = 0; i < 16; ++i) {
            std::snprintf(line, sizeof line, "%s%06x", i ? ", " : "", info.Palette[i] & 0xFFFFFFu);
            text += line;
        }
        text += "\n";
    }
    return text;
}

} // namespace

TCustomInputFacts TDVDInputStream::InputFacts() const
{
    TDVDStreamInfo info{};
    if (!functions_.GetInfo || functions_.GetInfo(stream_, &info) == 0) {
        return {};
    }
    TCustomInputFacts facts;
    for (int c = 0; c < info.ChapterCount && c < DVD_MAX_CHAPTERS; ++c) {
        facts.ChapterStarts.push_back(static_cast<std::int64_t>(info.ChapterStart[c]) * 1000);
    }
    facts.Duration = static_cast<std::int64_t>(info.Duration) * 1000;
    if (info.AudioID != 0) {
        facts.Streams.push_back({DemuxerStreamId(info.AudioID), ThreeLetterLanguage(std::string(info.AudioLangCode, strnlen(info.AudioLangCode, 4))), {}});
    }
    if (info.SubtitleID != 0) {
        facts.Streams.push_back({info.SubtitleID, ThreeLetterLanguage(std::string(info.SubtitleLangCode, strnlen(info.SubtitleLangCode, 4))), SubpictureHeader(info)});
    }
    return facts;
}

} // namespace vek

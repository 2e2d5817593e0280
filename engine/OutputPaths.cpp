#include "engine/FFmpegEngine.h"
#include "engine/runtime/FFUtils.h"

namespace vek {

// The audio, video and subtitle encoding paths. The set-up refuses encoded outputs until
// they exist, so these are reached only if that check goes.

void TCustomFFmpeg::do_audio_out(TOutputStream& Ost, TInputStream&, AVFrame*)
{
    throw FFmpegException(FormatText("Audio encoding for output stream #%d.%d is not yet supported", Ost.FileIndex,
                                     Ost.Index));
}

void TCustomFFmpeg::do_video_out(TOutputStream& Ost, TInputStream&, AVFrame*)
{
    throw FFmpegException(FormatText("Video encoding for output stream #%d.%d is not yet supported", Ost.FileIndex,
                                     Ost.Index));
}

void TCustomFFmpeg::do_subtitle_out(TOutputStream& Ost, TInputStream&, AVSubtitle*, std::int64_t)
{
    throw FFmpegException(FormatText("Subtitle encoding for output stream #%d.%d is not yet supported",
                                     Ost.FileIndex, Ost.Index));
}

} // namespace vek

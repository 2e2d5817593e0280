#include <cstring>
#include <thread>

#include "engine/CustomFFmpeg.h"

namespace vek {

int MachineCoreCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

void TCustomFFmpeg::ApplyCodecThreads(AVCodecContext* Context, const AVCodec* Codec) const
{
    // libx264 sizes its own thread pool (frame threads plus lookahead) when given 0; the
    // libraries' own codecs get one thread per core. Frame threads where the codec has them
    // (the library's choice with both kinds allowed), slice threads otherwise.
    const bool ownPool = Codec && Codec->name && std::strcmp(Codec->name, "libx264") == 0;
    Context->thread_count = ThreadCount > 0 ? ThreadCount : ownPool ? 0 : MachineCoreCount();
    Context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
}

} // namespace vek

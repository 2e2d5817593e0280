#include <algorithm>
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
    // libraries' own codecs get the cores left to each of the loop's stages: with two stages
    // on two cores each codec runs on its stage's thread alone (measured: slice threads there
    // only add waiting). Frame threads where the codec has them (the library's choice with
    // both kinds allowed), slice threads otherwise.
    const bool ownPool = Codec && Codec->name && std::strcmp(Codec->name, "libx264") == 0;
    const int perStage = std::max(1, MachineCoreCount() / std::max(1, LoopStagesUsed));
    Context->thread_count = ThreadCount > 0 ? ThreadCount : ownPool ? 0 : perStage;
    Context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
}

} // namespace vek

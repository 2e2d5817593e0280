// The "opendvd:" name parser: any name is taken or refused with the plug-in's error, and a
// name built back from what was taken parses to the same path and parameters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugins/dvddec/DvdError.h"
#include "plugins/dvddec/StreamName.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    const TDVDParams defaults{1, 0, DVD_MAX_CHAPTERS, -1, 0, 2, 0};
    dvddec::TStreamName parsed;
    try {
        parsed = dvddec::ParseStreamName(name, defaults);
    } catch (const dvddec::TDvdError&) {
        return 0;
    }
    if (parsed.Path.empty()) {
        std::abort();
    }
    const TDVDParams& p = parsed.Params;
    const std::string again = "opendvd:" + parsed.Path + "|Title=" + std::to_string(p.Title) +
                              ",FromChapter=" + std::to_string(p.FromChapter) + ",ToChapter=" +
                              std::to_string(p.ToChapter) + ",AudioID=" + std::to_string(p.AudioID) +
                              ",SubtitleID=" + std::to_string(p.SubtitleID) + ",AudioChannels=" +
                              std::to_string(p.AudioChannels) + ",Deinterlace=" + std::to_string(p.Deinterlace);
    const dvddec::TStreamName reparsed = dvddec::ParseStreamName(again, TDVDParams{});
    if (reparsed.Path != parsed.Path || std::memcmp(&reparsed.Params, &parsed.Params, sizeof(TDVDParams)) != 0) {
        std::abort();
    }
    return 0;
}

#include "cli/ProbeCommand.h"

#include <cstdio>
#include <exception>
#include <string>

#include "cli/CliLog.h"
#include "components/AVProbe.h"
#include "media/FFmpegLoader.h"

namespace vek {

int ProbeCommand(int argc, char** args)
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: vekrip probe FILE\n");
        return 2;
    }
    TFFmpegLoader& loader = FFmpegLoader();
    if (!loader.Load(ConverterLibSet)) {
        std::fprintf(stderr, "%s\n", loader.LastError().c_str());
        return 1;
    }
    try {
        TAVProbe probe;
        if (!probe.LoadFile(args[0])) {
            PrintFailure(stderr, probe.LastErrMsg());
            return 1;
        }
        std::string text;
        probe.GetFormatInfo(text);
        std::printf("%s\n", text.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace vek

// SetOption with arbitrary names and values: a few options in a row on a fresh engine, as
// an option text would apply them. A refused option raises one of the engine's documented
// errors; anything else escaping is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/CustomFFmpeg.h"
#include "engine/FFmpegException.h"
#include "media/AssertionFailure.h"
#include "media/FFLogger.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ConvertError.h"

namespace {

constexpr std::size_t kMaxOptions = 8;

// Lines of "name=value" (a line without '=' is a name with an empty value).
std::vector<std::pair<std::string, std::string>> SplitOptions(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> options;
    std::size_t pos = 0;
    while (pos <= text.size() && options.size() < kMaxOptions) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(pos, end - pos);
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            options.emplace_back(line, "");
        } else {
            options.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
        pos = end + 1;
    }
    return options;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vekfuzz::LoadMediaLibraries();
    vekfuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    vek::TCustomFFmpeg engine;
    engine.InitEngine();
    for (const auto& [name, value] : SplitOptions(text)) {
        // "vhook" loads the named shared library and runs it: not something to feed noise.
        if (name == "vhook") {
            continue;
        }
        try {
            engine.SetOption(name, value);
        } catch (const vek::FFmpegException&) {
        } catch (const vek::EConvertError&) {
        } catch (const vek::EAssertionFailed&) {
        }
    }
    // "loglevel" and "v" may have raised the level for the next input.
    vekfuzz::QuietLogs();
    return 0;
}

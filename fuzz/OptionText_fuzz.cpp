// The converter's option text: any text splits into lines without a crash, and the stream
// defaults built from those lines hand every entry out once.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "components/OptionText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<vek::TOptionLine> lines = vek::ParseOptionText(text);
    for (const vek::TOptionLine& line : lines) {
        // Line breaks only separate lines; no name may carry one.
        if (line.Name.find('\n') != std::string::npos || line.Name.find('\r') != std::string::npos) {
            std::abort();
        }
    }

    vek::TStreamDefaults defaults({{"acodec", ""}, {"vcodec", "mpeg4"}, {"s", ""}}, lines);
    const std::size_t entries = defaults.Entries().size();
    for (const char* name : {"acodec", "vcodec", "scodec", "apre", "vpre", "spre", "s", "vf"}) {
        for (std::size_t i = 0; i <= entries; ++i) {
            (void)defaults.Take(name);
        }
        (void)defaults.Default(name);
    }
    // Take removes what it hands out: after entries + 1 takes of every kind none is left.
    if (!defaults.Entries().empty()) {
        std::abort();
    }
    return 0;
}

// The format file (vekaviformat.ini) as the parameter writer and the option builders read
// it: the bytes are the format file, the settings file starts empty as on a first run. The
// profiles worked on are the ones the file's own first two sections name (the first profile
// when none does).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ProfileFuzz.h"

namespace {

struct TPaths {
    std::string Settings;
    std::string Format;
};

TPaths& Paths()
{
    static TPaths paths;
    return paths;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = vekfuzz::ScratchFolder("vekfuzz-format");
    Paths().Settings = folder + "/settings.ini";
    Paths().Format = folder + "/vekaviformat.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vekfuzz::WriteWholeFile(Paths().Format, data, size);
    std::vector<int> codes = vekfuzz::SectionCodes(Paths().Format, 2);
    if (codes.empty()) {
        codes.push_back(0);
    }
    for (const int code : codes) {
        vekfuzz::WriteWholeFile(Paths().Settings, nullptr, 0);
        vekfuzz::ExerciseProfile(Paths().Settings, Paths().Format, code, true);
    }
    return 0;
}

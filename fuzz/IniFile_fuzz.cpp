// The settings store reading a file of arbitrary bytes: every read gives a value or the
// default, and a document parsed from the bytes writes them back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/IniDocument.h"
#include "platform/IniFile.h"

namespace {

std::string& IniPath()
{
    static std::string path;
    return path;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
        std::perror("fuzz: write");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    IniPath() = vekfuzz::ScratchFolder("vekfuzz-ini") + "/settings.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Lines the store does not understand are kept: the text reads back as it came.
    vek::TIniDocument document(text);
    if (document.Text() != text) {
        std::abort();
    }

    WriteFile(IniPath(), data, size);
    vek::TIniFile ini(IniPath());
    for (const std::string& section : ini.ReadSections()) {
        if (!ini.SectionExists(section)) {
            std::abort();
        }
        for (const std::string& key : ini.ReadSection(section)) {
            if (!ini.ValueExists(section, key)) {
                std::abort();
            }
            (void)ini.ReadString(section, key, "");
            (void)ini.ReadInteger(section, key, -1);
            (void)ini.ReadBool(section, key, false);
        }
    }

    // A write keeps everything else and reads back exactly.
    if (vek::TIniDocument::CheckSectionName("Fuzz").empty()) {
        document.SetValue("Fuzz", "Key", " value ");
        const vek::TIniDocument again(document.Text());
        const auto value = again.Value("Fuzz", "Key");
        if (!value || *value != " value ") {
            std::abort();
        }
    }
    return 0;
}

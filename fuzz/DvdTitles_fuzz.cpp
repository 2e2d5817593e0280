// The DVD plug-in's title enumeration and title records on a disc whose IFO files the fuzzer
// writes: the first byte picks the file (VIDEO_TS, VTS_01_0 or VTS_02_0), the rest replaces
// its .IFO and .BUP. The disc is authored once; each run puts the original files back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzDvd.h"
#include "fuzz/FuzzSupport.h"
#include "plugins/dvddec/dvddec.h"

namespace {

struct TDisc {
    std::string Folder; // holds VIDEO_TS
    std::vector<std::string> Originals; // by FuzzDvdIfoNames
};

TDisc& Disc()
{
    static TDisc disc;
    return disc;
}

std::string IfoPath(const std::string& name, const char* extension)
{
    return Disc().Folder + "/VIDEO_TS/" + name + extension;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz: cannot read %s\n", path.c_str());
        std::abort();
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const char* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
        std::perror("fuzz: write");
        std::abort();
    }
}

void WriteIfo(std::size_t which, const char* data, std::size_t size)
{
    const std::string& name = vekfuzz::FuzzDvdIfoNames()[which];
    WriteFile(IfoPath(name, ".IFO"), data, size);
    WriteFile(IfoPath(name, ".BUP"), data, size);
}

} // namespace

// libdvdread asks calloc for sizes computed from the IFO (negative ones wrap) and copes with
// a null answer; the sanitizer's default is to stop there instead.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string scratch = vekfuzz::ScratchFolder("vekfuzz-dvd");
    Disc().Folder = scratch + "/DVD";
    try {
        vekfuzz::AuthorFuzzDvd(Disc().Folder, scratch + "/work");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz: cannot author the DVD: %s\n", e.what());
        std::abort();
    }
    for (const std::string& name : vekfuzz::FuzzDvdIfoNames()) {
        Disc().Originals.push_back(ReadFile(IfoPath(name, ".IFO")));
    }
    if (!DVDInitialize("")) {
        std::fprintf(stderr, "fuzz: %s\n", DVDGetLastError());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t which = data[0] % vekfuzz::FuzzDvdIfoNames().size();
    WriteIfo(which, reinterpret_cast<const char*>(data + 1), size - 1);

    const int count = DVDEnumTitle(Disc().Folder.c_str());
    for (int i = 0; i <= count && i < 100; ++i) {
        TDVDTitleInfo info;
        const int ok = DVDGetTitle(i, &info);
        if (ok && (info.AudioCount < 0 || info.AudioCount > DVD_MAX_AUDIO || info.SubtitleCount < 0 ||
                   info.SubtitleCount > DVD_MAX_SUBTITLES || info.ChapterCount < 0 ||
                   info.ChapterCount > DVD_MAX_CHAPTERS)) {
            std::abort();
        }
    }
    if (count > 0) {
        // The first title's stream follows the (mutated) cell addresses.
        const std::string name = "opendvd:" + Disc().Folder + "|Title=1";
        int error = 0;
        if (TDVDStream* stream = DVDStreamOpen(name.c_str(), &error)) {
            std::vector<std::uint8_t> buffer(64 * 1024);
            for (int n = 0; n < 4 && DVDStreamRead(stream, buffer.data(), static_cast<int>(buffer.size())) > 0; ++n) {
            }
            const std::int64_t total = DVDStreamSize(stream);
            if (total > 2048 && DVDStreamSeek(stream, total - 2048, SEEK_SET) >= 0) {
                (void)DVDStreamRead(stream, buffer.data(), 2048);
            }
            DVDStreamClose(stream);
        }
    }

    const std::string& original = Disc().Originals[which];
    WriteIfo(which, original.data(), original.size());
    return 0;
}

// The "opendvd:" input text on a real disc: the bytes are the parameter list after the
// disc's path ("Title=1,FromChapter=2,..." with any keys and values). What the plug-in
// opens is read, sought and described as the converter's input stream does it: every
// title, chapter, audio and subtitle choice either opens a consistent stream or is refused.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "components/DVDInputStream.h"
#include "fuzz/FuzzDvd.h"
#include "fuzz/FuzzSupport.h"
#include "plugins/dvddec/dvddec.h"

namespace {

std::string& DiscFolder()
{
    static std::string folder;
    return folder;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// The plug-in linked in, in the shape the converter loads it.
vek::TDVDStreamFunctions Functions()
{
    vek::TDVDStreamFunctions f;
    f.Open = &DVDStreamOpen;
    f.Read = &DVDStreamRead;
    f.Seek = &DVDStreamSeek;
    f.Size = &DVDStreamSize;
    f.Close = &DVDStreamClose;
    f.GetParams = &DVDStreamGetParams;
    f.LastError = &DVDGetLastError;
    f.GetInfo = &DVDStreamGetInfo;
    return f;
}

void CheckFacts(const vek::TCustomInputFacts& facts)
{
    if (facts.ChapterStarts.size() > DVD_MAX_CHAPTERS || facts.Duration < 0) {
        Fail("chapter count or duration out of range");
    }
    for (std::size_t c = 0; c < facts.ChapterStarts.size(); ++c) {
        if (facts.ChapterStarts[c] < 0 || (c > 0 && facts.ChapterStarts[c] < facts.ChapterStarts[c - 1]) ||
            (c == 0 && facts.ChapterStarts[c] != 0)) {
            Fail("chapter starts out of order");
        }
    }
}

} // namespace

// libdvdread asks calloc for sizes computed from the IFO and copes with a null answer.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string scratch = vekfuzz::ScratchFolder("vekfuzz-dvdinput");
    DiscFolder() = scratch + "/DVD";
    try {
        vekfuzz::AuthorFuzzDvd(DiscFolder(), scratch + "/work");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz: cannot author the DVD: %s\n", e.what());
        std::abort();
    }
    vekfuzz::QuietLogs();
    if (!DVDInitialize("")) {
        std::fprintf(stderr, "fuzz: %s\n", DVDGetLastError());
        std::abort();
    }
    if (DVDEnumTitle(DiscFolder().c_str()) <= 0) {
        Fail("the fuzz disc has no titles");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string name = "opendvd:" + DiscFolder() + "|" + std::string(reinterpret_cast<const char*>(data), size);
    int error = 0;
    std::unique_ptr<vek::TCustomStream> stream =
        vek::TDVDInputStream::Open(nullptr, Functions(), name, AVIO_FLAG_READ, &error);
    if (!stream) {
        if (error >= 0) {
            Fail("a refused name without an error code");
        }
        return 0;
    }
    const std::int64_t total = stream->Seek(0, AVSEEK_SIZE);
    if (total < 0) {
        Fail("an open stream without a size");
    }
    std::vector<std::uint8_t> buffer(32 * 1024);
    std::int64_t read = 0;
    for (int n = 0; n < 3; ++n) {
        const int got = stream->Read(buffer.data(), static_cast<int>(buffer.size()));
        if (got <= 0) {
            break;
        }
        read += got;
    }
    if (read > total) {
        Fail("more bytes read than the stream's size");
    }
    if (total > 2048 && stream->Seek(total - 2048, SEEK_SET) == total - 2048) {
        (void)stream->Read(buffer.data(), 4096);
    }
    (void)stream->Seek(-1, SEEK_SET);
    (void)stream->Seek(total + 4096, SEEK_SET);
    (void)stream->Read(buffer.data(), 2048);
    (void)stream->ConversionOptions();
    CheckFacts(stream->InputFacts());
    return 0;
}

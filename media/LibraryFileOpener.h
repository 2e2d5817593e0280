#pragma once
// The one way the engine, the probe and the player hand a file name to the media libraries.
// Ordinary names (and protocol addresses) are opened by the libraries themselves; the
// "unicode:utf8:" form and registered custom inputs (the DVD plug-in's "opendvd:") are
// served through a custom AVIOContext owned here. Thread-safe.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/FFmpegApi.h"

namespace vek {

// What a custom input knows about its content that its container does not carry.
struct TCustomInputFacts {
    // Chapter starts in µs from the input's first time stamp, in order; the first is 0.
    std::vector<std::int64_t> ChapterStarts;
    std::int64_t Duration = 0; // µs; 0: unknown
    struct TStreamFacts {
        int Id = 0;               // the demuxer's stream id (AVStream::id)
        std::string Language;     // ISO 639-2; empty: none
        std::string Extradata;    // the codec's private data when the container has none
    };
    std::vector<TStreamFacts> Streams;
};

// A byte stream behind a custom input: what a custom AVIOContext reads from.
class TCustomStream {
public:
    virtual ~TCustomStream() = default;
    // Bytes read, 0 at the end, or a negative AVERROR code.
    virtual int Read(std::uint8_t* buffer, int size) = 0;
    // Bytes written or a negative AVERROR code (read-only streams return AVERROR(EBADF)).
    virtual int Write(const std::uint8_t* buffer, int size) = 0;
    // whence: SEEK_SET, SEEK_CUR, SEEK_END or AVSEEK_SIZE. New position / size, or < 0.
    virtual std::int64_t Seek(std::int64_t offset, int whence) = 0;
    // Engine options (name, value) the input asks for when it is converted (the DVD input's
    // channel count and deinterlacing); none by default.
    virtual std::vector<std::pair<std::string, std::string>> ConversionOptions() const { return {}; }
    // Chapters, languages and codec data of the content (the DVD title's); none by default.
    virtual TCustomInputFacts InputFacts() const { return {}; }
};

// Opens the stream for a library name that starts with a registered prefix.
// flags: AVIO_FLAG_READ / AVIO_FLAG_WRITE / AVIO_FLAG_READ_WRITE. On failure returns nullptr
// and sets *error to a negative AVERROR code.
using TCustomStreamFactory =
    std::function<std::unique_ptr<TCustomStream>(const std::string& libraryName, int flags, int* error)>;

// Registers (or replaces) the input served for names beginning with prefix ("opendvd:").
// The longest matching prefix wins; an empty factory unregisters. Factories are called with
// no lock held, from whichever thread opens the name.
void RegisterCustomInput(const std::string& prefix, TCustomStreamFactory factory);
void UnregisterCustomInput(const std::string& prefix);

// avformat_open_input through the helper. On success *ctx owns whatever custom I/O it needs;
// close it only with CloseLibraryInput. Returns 0 or a negative AVERROR code. As with the
// library, a context the caller allocated is freed on failure; for a custom name it must
// not carry its own pb. "unicode:utf8:" names that cannot be opened give AVERROR(ENOENT).
int OpenLibraryInput(AVFormatContext** ctx, const std::string& libraryName, const AVInputFormat* format,
                     AVDictionary** options);
void CloseLibraryInput(AVFormatContext** ctx);
// The ConversionOptions of the custom stream behind an input opened by OpenLibraryInput;
// empty for inputs the libraries opened themselves.
std::vector<std::pair<std::string, std::string>> LibraryInputConversionOptions(const AVFormatContext* ctx);
// The InputFacts of that stream; empty for other inputs.
TCustomInputFacts LibraryInputFacts(const AVFormatContext* ctx);

// The name an output is opened under: as ToLibraryFileName, and a new file whose name reads
// like an address of no protocol (neither the libraries' nor a registered prefix) is wrapped
// too, so that "Movie: Part 2.mkv" is written as a file.
std::string ToLibraryOutputName(const std::string& name);

// avio_open through the helper (for outputs; registered prefixes too, the factory gets the
// flags). Close only with CloseLibraryOutput, which flushes custom I/O first.
int OpenLibraryOutput(AVIOContext** pb, const std::string& libraryName, int flags);
void CloseLibraryOutput(AVIOContext** pb);

// How many custom I/O contexts of the helper are open (inputs and outputs together).
int OpenCustomIOCount();

} // namespace vek

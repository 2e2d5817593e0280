#pragma once
#include <memory>

#include "media/LibraryFileOpener.h"
#include "platform/DynamicLibrary.h"
#include "plugins/dvddec/dvddec.h"

namespace vek {

// The plug-in's stream entry points.
struct TDVDStreamFunctions {
    decltype(&::DVDStreamOpen) Open = nullptr;
    decltype(&::DVDStreamRead) Read = nullptr;
    decltype(&::DVDStreamSeek) Seek = nullptr;
    decltype(&::DVDStreamSize) Size = nullptr;
    decltype(&::DVDStreamClose) Close = nullptr;
    decltype(&::DVDStreamGetParams) GetParams = nullptr;
    decltype(&::DVDGetLastError) LastError = nullptr; // optional
    decltype(&::DVDStreamGetInfo) GetInfo = nullptr;  // optional
};

// One "opendvd:" input as the library file opener reads it. Holds the plug-in library, so
// the plug-in stays loaded while a stream of it is open.
class TDVDInputStream final : public TCustomStream {
public:
    // Opens the stream for an "opendvd:" name; nullptr with *error (an AVERROR code) on
    // failure. Read-only: a request to write fails with AVERROR(EACCES).
    static std::unique_ptr<TCustomStream> Open(std::shared_ptr<TDynamicLibrary> library,
                                               const TDVDStreamFunctions& functions, const std::string& name,
                                               int flags, int* error);
    // Takes over an open stream of the plug-in.
    TDVDInputStream(std::shared_ptr<TDynamicLibrary> library, const TDVDStreamFunctions& functions,
                    TDVDStream* stream);
    ~TDVDInputStream() override;
    TDVDInputStream(const TDVDInputStream&) = delete;
    TDVDInputStream& operator=(const TDVDInputStream&) = delete;

    int Read(std::uint8_t* buffer, int size) override;
    int Write(const std::uint8_t* buffer, int size) override;
    std::int64_t Seek(std::int64_t offset, int whence) override;
    // The plug-in only carries AudioChannels and Deinterlace (its stream stays the disc's
    // bytes); a conversion of the title applies them as the engine's "ac" (when > 0) and
    // "deinterlace" options.
    std::vector<std::pair<std::string, std::string>> ConversionOptions() const override;
    // The range's chapters, the languages of the delivered audio and subtitle (ISO 639-2)
    // and the subpictures' colours and picture size as the subtitle decoder's header.
    TCustomInputFacts InputFacts() const override;

private:
    std::shared_ptr<TDynamicLibrary> library_;
    TDVDStreamFunctions functions_;
    TDVDStream* stream_;
    bool readErrorLogged_ = false;
};

} // namespace vek

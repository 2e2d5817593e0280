#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

namespace dvddec {

struct TIfoClose {
    void operator()(ifo_handle_t* h) const noexcept { ifoClose(h); }
};
using TIfoPtr = std::unique_ptr<ifo_handle_t, TIfoClose>;

struct TReaderClose {
    void operator()(dvd_reader_t* r) const noexcept { DVDClose(r); }
};
using TReaderPtr = std::unique_ptr<dvd_reader_t, TReaderClose>;

// The name of an information file: "VIDEO_TS.IFO" (vtsn 0) or "VTS_nn_0.IFO", ".BUP" for its
// backup copy.
std::string InfoFileName(int vtsn, bool backup);

// The whole of one copy of an information file; false with the reason in why.
bool ReadInfoFile(dvd_reader_t* reader, int vtsn, bool backup, std::vector<std::uint8_t>& bytes, std::string& why);

// One copy of an information file, parsed by libdvdread. ifoOpen turns to the other copy by
// itself when the one it reads fails, so a copy that differs from the other is handed to a
// private reader alone (a private folder, gone again once libdvdread has read it): the copy
// chosen is the copy read.
class TIfoCopy {
public:
    // bytes: the whole copy of title set vtsn's file (0: the title table). discReader: the
    // disc's own reader when both copies on the disc hold these bytes (whichever copy ifoOpen
    // reads, it reads them); nullptr: a private reader. libdvdread's messages go to logger.
    // A copy that cannot be parsed leaves Handle() null and Failure() saying why; nothing throws.
    TIfoCopy(std::span<const std::uint8_t> bytes, int vtsn, dvd_reader_t* discReader, const dvd_logger_cb* logger,
             void* logPrivate);
    // A copy that could not be read at all.
    explicit TIfoCopy(std::string failure) : failure_(std::move(failure)) {}
    TIfoCopy(const TIfoCopy&) = delete;
    TIfoCopy& operator=(const TIfoCopy&) = delete;

    ifo_handle_t* Handle() const { return ifo_.get(); }
    const std::string& Failure() const { return failure_; }
    // The handle is of no use: drops it, keeping why.
    void Refuse(const std::string& why);

private:
    void ReadPrivately(std::span<const std::uint8_t> bytes, int vtsn, const dvd_logger_cb* logger, void* logPrivate);

    // Declared before the handle, which is closed first.
    TReaderPtr reader_;
    TIfoPtr ifo_;
    std::string failure_;
};

} // namespace dvddec

#pragma once
#include <map>
#include <memory>
#include <string>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

namespace dvddec {

struct TIfoClose {
    void operator()(ifo_handle_t* h) const noexcept { ifoClose(h); }
};
using TIfoPtr = std::unique_ptr<ifo_handle_t, TIfoClose>;

struct TDvdFileClose {
    void operator()(dvd_file_t* f) const noexcept { DVDCloseFile(f); }
};
using TDvdFilePtr = std::unique_ptr<dvd_file_t, TDvdFileClose>;

// libdvdread's own messages also go to stderr (DVDInitialize "verbose").
void SetVerboseLog(bool on);

// libdvdread decrypts CSS-encrypted discs only through libdvdcss, when that is installed.
bool CssLibraryAvailable();

// One opened disc: the reader, its title table and the title sets read so far.
// Not thread-safe; each user opens its own.
class TDvdDisc {
public:
    // path: a device node, a folder holding VIDEO_TS, a VIDEO_TS folder or an image file.
    // Throws TDvdError when it is none of these or the title table cannot be read.
    explicit TDvdDisc(const std::string& path);
    ~TDvdDisc();
    TDvdDisc(const TDvdDisc&) = delete;
    TDvdDisc& operator=(const TDvdDisc&) = delete;

    const std::string& Path() const { return path_; }
    int TitleCount() const;
    // The title table entry of a 1-based title number (nullptr when out of range).
    const title_info_t* TitleEntry(int titleNumber) const;
    // The title set's information (read once); nullptr when it cannot be read.
    const ifo_handle_t* TitleSet(int vtsn);
    // The title set's VOB data as one file. Throws TDvdError.
    TDvdFilePtr OpenTitleVobs(int vtsn);
    // The last error or warning libdvdread reported for this disc ("" when none).
    const std::string& LastMessage() const { return lastMessage_; }

private:
    static void LogCallback(void* self, dvd_logger_level_t level, const char* fmt, va_list args);

    std::string path_;
    std::string lastMessage_;
    dvd_reader_t* reader_ = nullptr;
    TIfoPtr vmg_;
    std::map<int, TIfoPtr> titleSets_;
};

} // namespace dvddec

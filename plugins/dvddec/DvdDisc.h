#pragma once
#include <map>
#include <memory>
#include <string>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include "plugins/dvddec/IfoCopy.h"

namespace dvddec {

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
    // The title set's information (read once); nullptr when it cannot be read
    // (TitleSetFailure says why).
    const ifo_handle_t* TitleSet(int vtsn);
    const std::string& TitleSetFailure(int vtsn);
    // Whether the title table, or a title set's information, was read from the backup copy
    // (.BUP) because the IFO is damaged.
    bool TitleTableFromBackup() const { return vmg_.FromBackup; }
    bool TitleSetFromBackup(int vtsn);
    // The title set's VOB data as one file. Throws TDvdError.
    TDvdFilePtr OpenTitleVobs(int vtsn);
    // The last error or warning libdvdread reported for this disc ("" when none).
    const std::string& LastMessage() const { return lastMessage_; }

private:
    // One information file as read: the copy in use (nullptr: neither copy can be used).
    struct TInfoFile {
        std::unique_ptr<TIfoCopy> Copy;
        bool FromBackup = false;
        std::string Failure; // why neither copy can be used
        const ifo_handle_t* Handle() const { return Copy ? Copy->Handle() : nullptr; }
    };
    // What a copy's contents fall short of: "" when nothing; usable: whether what it has can
    // still be used when the other copy is no better.
    struct TContentCheck {
        std::string Shortfall;
        bool Usable = false;
    };

    static void LogCallback(void* self, dvd_logger_level_t level, const char* fmt, va_list args);
    // The IFO when it can be read and passes check, else its backup copy, else whichever of
    // the two is usable.
    TInfoFile ReadInfoFile(int vtsn, TContentCheck (*check)(TDvdDisc& disc, int vtsn, const ifo_handle_t& ifo));
    static TContentCheck CheckTitleTable(TDvdDisc& disc, int vtsn, const ifo_handle_t& ifo);
    static TContentCheck CheckTitleSet(TDvdDisc& disc, int vtsn, const ifo_handle_t& ifo);
    TInfoFile& TitleSetFile(int vtsn);

    std::string path_;
    std::string lastMessage_;
    dvd_reader_t* reader_ = nullptr;
    TInfoFile vmg_;
    std::map<int, TInfoFile> titleSets_;
};

} // namespace dvddec

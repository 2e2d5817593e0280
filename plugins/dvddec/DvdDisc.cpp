#include "plugins/dvddec/DvdDisc.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <span>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <strings.h>

#include "plugins/dvddec/DvdError.h"

namespace fs = std::filesystem;

namespace dvddec {

namespace {

std::atomic<bool> VerboseLog{false};

bool HasEntry(const fs::path& folder, const char* name)
{
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        if (strcasecmp(e.path().filename().c_str(), name) == 0) {
            return true;
        }
    }
    return false;
}

// libdvdread takes a folder that holds VIDEO_TS (or the VOB and IFO files themselves).
std::string ReaderPath(const std::string& path)
{
    std::error_code ec;
    const fs::path p(path);
    const fs::file_status st = fs::status(p, ec);
    if (ec || !fs::exists(st)) {
        throw TDvdError(-ENOENT, Format("DVD path '%s' does not exist", path.c_str()));
    }
    if (!fs::is_directory(st)) {
        return path; // device node or image file
    }
    fs::path folder = p;
    if (!folder.has_filename()) {
        folder = folder.parent_path(); // "…/VIDEO_TS/"
    }
    if (strcasecmp(folder.filename().c_str(), "VIDEO_TS") == 0) {
        return folder.has_parent_path() ? folder.parent_path().string() : std::string(".");
    }
    if (HasEntry(folder, "VIDEO_TS") || HasEntry(folder, "VIDEO_TS.IFO")) {
        return folder.string();
    }
    throw TDvdError(-ENOENT, Format("No VIDEO_TS folder in '%s'", path.c_str()));
}

std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t BigEndian16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// Reads parts of one IFO file; a part that does not lie wholly inside the file is refused.
class TIfoBytes {
public:
    TIfoBytes(dvd_reader_t* reader, int titleSet, dvd_read_domain_t domain)
        : file_(DVDOpenFile(reader, titleSet, domain))
    {
        const ssize_t blocks = file_ ? DVDFileSize(file_.get()) : -1;
        size_ = blocks > 0 ? static_cast<std::uint64_t>(blocks) * DVD_VIDEO_LB_LEN : 0;
    }
    bool Opened() const { return size_ > 0; }
    std::uint64_t Size() const { return size_; }
    bool Read(std::uint64_t offset, unsigned char* buffer, size_t count)
    {
        return offset + count <= size_ && DVDFileSeek(file_.get(), static_cast<std::int32_t>(offset)) >= 0 &&
               DVDReadBytes(file_.get(), buffer, count) == static_cast<ssize_t>(count);
    }

private:
    TDvdFilePtr file_;
    std::uint64_t size_ = 0;
};

// A program chain whose command table libdvdread cannot read wholly is freed twice by it.
bool ProgramChainInside(TIfoBytes& ifo, std::uint64_t offset)
{
    unsigned char pgc[236];
    if (!ifo.Read(offset, pgc, sizeof pgc)) {
        return false;
    }
    const std::uint16_t commands = BigEndian16(pgc + 0xE4);
    if (commands == 0) {
        return true;
    }
    unsigned char table[8];
    if (!ifo.Read(offset + commands, table, sizeof table)) {
        return false;
    }
    const std::uint64_t count = std::uint64_t{BigEndian16(table)} + BigEndian16(table + 2) + BigEndian16(table + 4);
    return offset + commands + sizeof table + count * 8 <= ifo.Size();
}

// Every program chain of a program chain table (PGCIT) at offset.
bool ProgramChainTableInside(TIfoBytes& ifo, std::uint64_t offset)
{
    unsigned char head[8];
    if (!ifo.Read(offset, head, sizeof head)) {
        return false;
    }
    for (std::uint32_t i = 0; i < BigEndian16(head); ++i) {
        unsigned char entry[8];
        if (!ifo.Read(offset + sizeof head + i * 8ull, entry, sizeof entry) ||
            !ProgramChainInside(ifo, offset + BigEndian32(entry + 4))) {
            return false;
        }
    }
    return true;
}

// Every language unit's program chains of a menu table (PGCI_UT) at offset.
bool MenuTableInside(TIfoBytes& ifo, std::uint64_t offset)
{
    unsigned char head[8];
    if (!ifo.Read(offset, head, sizeof head)) {
        return false;
    }
    for (std::uint32_t i = 0; i < BigEndian16(head); ++i) {
        unsigned char unit[8];
        if (!ifo.Read(offset + sizeof head + i * 8ull, unit, sizeof unit) ||
            !ProgramChainTableInside(ifo, offset + BigEndian32(unit + 4))) {
            return false;
        }
    }
    return true;
}

// libdvdread 6.1 trusts the IFO's table positions and sizes: a table whose first bytes
// cannot be read, or a program chain whose commands run past the file's end, is freed
// twice, and a table size from the file is allocated as it stands (up to 4 GB). So the
// tables of VIDEO_TS.IFO or VTS_nn_0.IFO must lie inside the file before ifoOpen sees it.
// ifoOpen reads any file as what its identifier says, whatever its name, so the identifier
// picks the tables checked. A file that cannot be opened, is too short for a header or has
// neither identifier is left to ifoOpen, which refuses it safely (and turns to the backup).
bool TablesInsideFile(dvd_reader_t* reader, int titleSet, dvd_read_domain_t domain)
{
    TIfoBytes ifo(reader, titleSet, domain);
    unsigned char header[0xE8];
    if (!ifo.Opened() || !ifo.Read(0, header, sizeof header)) {
        return true;
    }
    const bool titleTable = std::memcmp(header, "DVDVIDEO-VMG", 12) == 0;
    if (!titleTable && std::memcmp(header, "DVDVIDEO-VTS", 12) != 0) {
        return true;
    }
    // Where each table's sector sits in the header, and where its last-byte field sits in
    // the table: VMG tt_srpt .. vmgm_vobu_admap, VTS vts_ptt_srpt .. vts_vobu_admap.
    struct TTableField {
        size_t Sector;
        size_t LastByte;
    };
    static const TTableField vmg[] = {{0xC4, 4}, {0xC8, 4}, {0xCC, 4}, {0xD0, 4}, {0xD4, 16}, {0xD8, 4}, {0xDC, 0}};
    static const TTableField vts[] = {{0xC8, 4}, {0xCC, 4}, {0xD0, 4}, {0xD4, 4},
                                      {0xD8, 4}, {0xDC, 0}, {0xE0, 4}, {0xE4, 0}};
    for (const TTableField& table : titleTable ? std::span<const TTableField>(vmg) : std::span<const TTableField>(vts)) {
        const std::uint64_t start = std::uint64_t{BigEndian32(header + table.Sector)} * DVD_VIDEO_LB_LEN;
        unsigned char head[20];
        if (start == 0) {
            continue; // not present
        }
        // The table's size is its last byte + 1: at least its fixed head (0 stands for
        // "not filled in"), at most what the file holds from its start.
        if (!ifo.Read(start, head, sizeof head)) {
            return false;
        }
        const std::uint64_t lastByte = BigEndian32(head + table.LastByte);
        if (start + lastByte >= ifo.Size() || (lastByte != 0 && lastByte + 1 < table.LastByte + 4)) {
            return false;
        }
    }
    // The program chains: first play (a byte offset) and the menus (VMG); titles and menus (VTS).
    if (titleTable) {
        const std::uint32_t firstPlay = BigEndian32(header + 0x84);
        const std::uint32_t menus = BigEndian32(header + 0xC8);
        return (firstPlay == 0 || ProgramChainInside(ifo, firstPlay)) &&
               (menus == 0 || MenuTableInside(ifo, std::uint64_t{menus} * DVD_VIDEO_LB_LEN));
    }
    const std::uint32_t titles = BigEndian32(header + 0xCC);
    const std::uint32_t menus = BigEndian32(header + 0xD0);
    return (titles == 0 || ProgramChainTableInside(ifo, std::uint64_t{titles} * DVD_VIDEO_LB_LEN)) &&
           (menus == 0 || MenuTableInside(ifo, std::uint64_t{menus} * DVD_VIDEO_LB_LEN));
}

// ifoOpen reads the backup copy when the IFO fails: both must be safe to read.
bool TablesInsideFile(dvd_reader_t* reader, int titleSet)
{
    return TablesInsideFile(reader, titleSet, DVD_READ_INFO_FILE) &&
           TablesInsideFile(reader, titleSet, DVD_READ_INFO_BACKUP_FILE);
}

} // namespace

void SetVerboseLog(bool on) { VerboseLog = on; }

bool CssLibraryAvailable()
{
    static const bool available = [] {
        void* h = dlopen("libdvdcss.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (h) {
            dlclose(h);
        }
        return h != nullptr;
    }();
    return available;
}

void TDvdDisc::LogCallback(void* self, dvd_logger_level_t level, const char* fmt, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, args);
    if (VerboseLog) {
        std::fprintf(stderr, "libdvdread: %s\n", text);
    }
    if (level == DVD_LOGGER_LEVEL_ERROR || level == DVD_LOGGER_LEVEL_WARN) {
        static_cast<TDvdDisc*>(self)->lastMessage_ = text;
    }
}

TDvdDisc::TDvdDisc(const std::string& path) : path_(path)
{
    const std::string readerPath = ReaderPath(path);
    static const dvd_logger_cb logger = {&TDvdDisc::LogCallback};
    reader_ = DVDOpen2(this, &logger, readerPath.c_str());
    if (!reader_) {
        throw TDvdError(-EIO, Format("Cannot open the DVD '%s'%s%s", path.c_str(), lastMessage_.empty() ? "" : ": ",
                                     lastMessage_.c_str()));
    }
    if (!TablesInsideFile(reader_, 0)) {
        DVDClose(reader_);
        throw TDvdError(-EINVAL, Format("'%s' has no readable DVD title table (VIDEO_TS.IFO): a table lies "
                                        "outside the file", path.c_str()));
    }
    vmg_.reset(ifoOpen(reader_, 0));
    if (!vmg_ || !vmg_->tt_srpt || !vmg_->tt_srpt->title || vmg_->tt_srpt->nr_of_srpts == 0) {
        const std::string detail = lastMessage_;
        vmg_.reset();
        DVDClose(reader_);
        throw TDvdError(-EINVAL, Format("'%s' has no readable DVD title table (VIDEO_TS.IFO)%s%s", path.c_str(),
                                        detail.empty() ? "" : ": ", detail.c_str()));
    }
}

TDvdDisc::~TDvdDisc()
{
    titleSets_.clear();
    vmg_.reset();
    DVDClose(reader_);
}

int TDvdDisc::TitleCount() const { return vmg_->tt_srpt->nr_of_srpts; }

const title_info_t* TDvdDisc::TitleEntry(int titleNumber) const
{
    if (titleNumber < 1 || titleNumber > TitleCount()) {
        return nullptr;
    }
    return &vmg_->tt_srpt->title[titleNumber - 1];
}

const ifo_handle_t* TDvdDisc::TitleSet(int vtsn)
{
    auto it = titleSets_.find(vtsn);
    if (it == titleSets_.end()) {
        TIfoPtr ifo;
        if (vtsn >= 1 && vtsn <= 99 && TablesInsideFile(reader_, vtsn)) {
            ifo.reset(ifoOpen(reader_, vtsn));
        }
        // Everything later steps rely on must be there.
        if (ifo && (!ifo->vtsi_mat || !ifo->vts_ptt_srpt || !ifo->vts_pgcit)) {
            ifo.reset();
        }
        it = titleSets_.emplace(vtsn, std::move(ifo)).first;
    }
    return it->second.get();
}

TDvdFilePtr TDvdDisc::OpenTitleVobs(int vtsn)
{
    TDvdFilePtr file(DVDOpenFile(reader_, vtsn, DVD_READ_TITLE_VOBS));
    if (!file) {
        throw TDvdError(-EIO, Format("Cannot open the VOB files of title set %d on '%s'", vtsn, path_.c_str()));
    }
    return file;
}

} // namespace dvddec

#include "plugins/dvddec/DvdDisc.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <strings.h>

#include "plugins/dvddec/DvdError.h"
#include "plugins/dvddec/TitleLayout.h"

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
    vmg_ = ReadInfoFile(0, &TDvdDisc::CheckTitleTable);
    if (!vmg_.Handle()) {
        const std::string failure = vmg_.Failure;
        vmg_ = {};
        DVDClose(reader_);
        throw TDvdError(-EINVAL, Format("'%s' has no readable DVD title table (VIDEO_TS.IFO): %s", path.c_str(),
                                        failure.c_str()));
    }
}

TDvdDisc::~TDvdDisc()
{
    titleSets_.clear();
    vmg_ = {};
    DVDClose(reader_);
}

TDvdDisc::TInfoFile TDvdDisc::ReadInfoFile(int vtsn, TContentCheck (*check)(TDvdDisc&, int, const ifo_handle_t&))
{
    static const dvd_logger_cb logger = {&TDvdDisc::LogCallback};
    std::vector<std::uint8_t> bytes[2];
    std::string unread[2];
    const bool read[2] = {dvddec::ReadInfoFile(reader_, vtsn, false, bytes[0], unread[0]),
                          dvddec::ReadInfoFile(reader_, vtsn, true, bytes[1], unread[1])};
    // Two equal copies are one: libdvdread may read them from the disc itself.
    const bool same = read[0] && read[1] && bytes[0] == bytes[1];
    std::unique_ptr<TIfoCopy> copies[2];
    bool usable[2] = {false, false};
    for (int c = 0; c < (same ? 1 : 2); ++c) {
        if (!read[c]) {
            copies[c] = std::make_unique<TIfoCopy>(unread[c]);
            continue;
        }
        // libdvdread's own words for a copy it refuses name the other copy it went on to
        // look for, not why: they stay in its log.
        copies[c] = std::make_unique<TIfoCopy>(bytes[c], vtsn, same ? reader_ : nullptr, &logger, this);
        if (!copies[c]->Handle()) {
            continue;
        }
        const TContentCheck checked = check(*this, vtsn, *copies[c]->Handle());
        if (checked.Shortfall.empty()) {
            return {std::move(copies[c]), c == 1, {}};
        }
        usable[c] = checked.Usable;
        if (!usable[c]) {
            copies[c]->Refuse(checked.Shortfall);
        }
    }
    // Neither copy is whole: what one of them still holds is better than nothing.
    for (int c = 0; c < 2; ++c) {
        if (usable[c]) {
            return {std::move(copies[c]), c == 1, {}};
        }
    }
    TInfoFile none;
    if (same) {
        none.Failure = Format("%s and its backup copy %s are both damaged: %s", InfoFileName(vtsn, false).c_str(),
                              InfoFileName(vtsn, true).c_str(), copies[0]->Failure().c_str());
    } else {
        none.Failure = Format("%s and its backup copy %s are both damaged (%s: %s; %s: %s)",
                              InfoFileName(vtsn, false).c_str(), InfoFileName(vtsn, true).c_str(),
                              InfoFileName(vtsn, false).c_str(), copies[0]->Failure().c_str(),
                              InfoFileName(vtsn, true).c_str(), copies[1]->Failure().c_str());
    }
    return none;
}

TDvdDisc::TContentCheck TDvdDisc::CheckTitleTable(TDvdDisc&, int, const ifo_handle_t& ifo)
{
    if (!ifo.vmgi_mat || !ifo.tt_srpt || !ifo.tt_srpt->title || ifo.tt_srpt->nr_of_srpts == 0) {
        return {"it holds no title table", false};
    }
    for (int t = 0; t < ifo.tt_srpt->nr_of_srpts; ++t) {
        const int vtsn = ifo.tt_srpt->title[t].title_set_nr;
        if (vtsn < 1 || vtsn > ifo.vmgi_mat->vmg_nr_of_title_sets) {
            return {Format("its title %d lies in title set %d, which the disc does not have", t + 1, vtsn), true};
        }
    }
    return {};
}

TDvdDisc::TContentCheck TDvdDisc::CheckTitleSet(TDvdDisc& disc, int vtsn, const ifo_handle_t& ifo)
{
    if (!ifo.vtsi_mat || !ifo.vts_ptt_srpt || !ifo.vts_pgcit) {
        return {"its title tables are missing", false};
    }
    // Every title of the set must lay out from it.
    for (int t = 1; t <= disc.TitleCount(); ++t) {
        const title_info_t* entry = disc.TitleEntry(t);
        if (entry->title_set_nr != vtsn) {
            continue;
        }
        try {
            const TTitleLayout layout(ifo, t, vtsn, entry->vts_ttn);
        } catch (const TDvdError& e) {
            return {e.what(), true};
        }
    }
    return {};
}

int TDvdDisc::TitleCount() const { return vmg_.Handle()->tt_srpt->nr_of_srpts; }

const title_info_t* TDvdDisc::TitleEntry(int titleNumber) const
{
    if (titleNumber < 1 || titleNumber > TitleCount()) {
        return nullptr;
    }
    return &vmg_.Handle()->tt_srpt->title[titleNumber - 1];
}

TDvdDisc::TInfoFile& TDvdDisc::TitleSetFile(int vtsn)
{
    auto it = titleSets_.find(vtsn);
    if (it == titleSets_.end()) {
        TInfoFile file;
        if (vtsn >= 1 && vtsn <= 99) {
            file = ReadInfoFile(vtsn, &TDvdDisc::CheckTitleSet);
        } else {
            file.Failure = Format("there is no title set %d", vtsn);
        }
        it = titleSets_.emplace(vtsn, std::move(file)).first;
    }
    return it->second;
}

const ifo_handle_t* TDvdDisc::TitleSet(int vtsn) { return TitleSetFile(vtsn).Handle(); }

const std::string& TDvdDisc::TitleSetFailure(int vtsn) { return TitleSetFile(vtsn).Failure; }

bool TDvdDisc::TitleSetFromBackup(int vtsn) { return TitleSetFile(vtsn).FromBackup; }

TDvdFilePtr TDvdDisc::OpenTitleVobs(int vtsn)
{
    TDvdFilePtr file(DVDOpenFile(reader_, vtsn, DVD_READ_TITLE_VOBS));
    if (!file) {
        throw TDvdError(-EIO, Format("Cannot open the VOB files of title set %d on '%s'", vtsn, path_.c_str()));
    }
    return file;
}

} // namespace dvddec

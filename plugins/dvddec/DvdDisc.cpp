#include "plugins/dvddec/DvdDisc.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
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
        if (vtsn >= 1 && vtsn <= 99) {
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

/*
 * Reads one copy of an information file into memory and wraps a parsed copy in TIfoCopy. The size
 * and table bounds are checked before libdvdread ever parses the bytes. Without a disc reader,
 * ReadPrivately writes the bytes as VIDEO_TS/<name>.IFO in a fresh temporary folder and parses
 * them through a private reader opened there. That folder is removed when ReadPrivately returns.
 * Refuse drops a parsed handle that a later content check rejects.
 */
#include "plugins/dvddec/IfoCopy.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "plugins/dvddec/DvdDisc.h"
#include "plugins/dvddec/DvdError.h"
#include "plugins/dvddec/IfoTables.h"

namespace fs = std::filesystem;

namespace dvddec {

namespace {

// Far more than any disc's information file holds; a size beyond it is damage.
constexpr std::uint64_t MaxInfoFileBytes = 64u << 20;

// A folder of our own under the temporary folder, removed with everything in it.
class TPrivateFolder {
public:
    // mkdtemp creates a uniquely named folder, with /tmp used when the temporary folder cannot be
    // found. On failure Path() stays empty and Error() holds the errno text.
    TPrivateFolder()
    {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "vekdvd-XXXXXX").string();
        if (ec) {
            pattern = "/tmp/vekdvd-XXXXXX";
        }
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
        } else {
            error_ = std::strerror(errno);
        }
    }
    ~TPrivateFolder()
    {
        std::error_code ec;
        if (!path_.empty()) {
            // The error_code overload keeps the destructor from throwing; a folder that cannot be
            // removed is left behind.
            fs::remove_all(path_, ec);
        }
    }
    TPrivateFolder(const TPrivateFolder&) = delete;
    TPrivateFolder& operator=(const TPrivateFolder&) = delete;

    const fs::path& Path() const { return path_; }
    const std::string& Error() const { return error_; }

private:
    fs::path path_;
    std::string error_;
};

} // namespace

std::string InfoFileName(int vtsn, bool backup)
{
    const char* extension = backup ? "BUP" : "IFO";
    // For example, vtsn 3 with backup gives VTS_03_0.BUP.
    return vtsn == 0 ? Format("VIDEO_TS.%s", extension) : Format("VTS_%02d_0.%s", vtsn, extension);
}

bool ReadInfoFile(dvd_reader_t* reader, int vtsn, bool backup, std::vector<std::uint8_t>& bytes, std::string& why)
{
    bytes.clear();
    const TDvdFilePtr file(DVDOpenFile(reader, vtsn, backup ? DVD_READ_INFO_BACKUP_FILE : DVD_READ_INFO_FILE));
    const ssize_t blocks = file ? DVDFileSize(file.get()) : -1;
    if (blocks <= 0) {
        why = file ? "it is empty" : "it is missing or cannot be opened";
        return false;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(blocks) * DVD_VIDEO_LB_LEN;
    // The size is checked before resize so damage cannot drive a huge allocation: 40000 blocks
    // give 81,920,000 bytes, over the 67,108,864 limit.
    if (size > MaxInfoFileBytes) {
        why = Format("it claims %llu bytes, more than an information file holds", static_cast<unsigned long long>(size));
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    const ssize_t got = DVDFileSeek(file.get(), 0) < 0 ? -1 : DVDReadBytes(file.get(), bytes.data(), bytes.size());
    if (got <= 0) {
        bytes.clear();
        why = "it cannot be read";
        return false;
    }
    // A short read keeps only the bytes actually read, so TablesInsideFile checks the real extent.
    bytes.resize(static_cast<size_t>(got));
    if (!TablesInsideFile(bytes)) {
        bytes.clear();
        why = "a table lies outside the file";
        return false;
    }
    return true;
}

TIfoCopy::TIfoCopy(std::span<const std::uint8_t> bytes, int vtsn, dvd_reader_t* discReader,
                   const dvd_logger_cb* logger, void* logPrivate)
{
    if (discReader) {
        ifo_.reset(ifoOpen(discReader, vtsn));
    } else {
        ReadPrivately(bytes, vtsn, logger, logPrivate);
    }
    // ifoOpen or DVDOpen2 can fail without setting a reason, so this fills one in and a null
    // handle leaves the constructor with a Failure().
    if (!ifo_ && failure_.empty()) {
        failure_ = "libdvdread cannot read it";
    }
}

void TIfoCopy::ReadPrivately(std::span<const std::uint8_t> bytes, int vtsn, const dvd_logger_cb* logger,
                             void* logPrivate)
{
    const TPrivateFolder folder;
    if (folder.Path().empty()) {
        failure_ = "no private folder to read it from: " + folder.Error();
        return;
    }
    std::error_code ec;
    const fs::path videoTs = folder.Path() / "VIDEO_TS";
    fs::create_directory(videoTs, ec);
    const fs::path file = videoTs / InfoFileName(vtsn, false);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (ec || !out.flush()) {
            failure_ = "it cannot be copied to a private folder (" + file.string() + ")";
            return;
        }
    }
    // The reader opens the folder, where libdvdread finds the file in its VIDEO_TS layout. It is
    // kept in reader_ alongside the handle opened through it.
    reader_.reset(DVDOpen2(logPrivate, logger, folder.Path().c_str()));
    if (reader_) {
        // libdvdread reads the whole file here; the folder may go once it has.
        ifo_.reset(ifoOpen(reader_.get(), vtsn));
    }
}

void TIfoCopy::Refuse(const std::string& why)
{
    // The handle is reset before its reader.
    ifo_.reset();
    reader_.reset();
    failure_ = why;
}

} // namespace dvddec

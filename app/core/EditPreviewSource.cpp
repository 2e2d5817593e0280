/*
 * Gives the editing dialogs what to play for a row and the name to show. The input comes from
 * RowInputName, as the conversion builds it; the name is the row's file or, for a title row, its
 * number and the disc's name.
 */
#include "app/core/EditPreviewSource.h"

#include <filesystem>

#include "app/core/TitleStart.h"

namespace vek {

std::string EditPreviewInputName(const TlvFilesRecord& record, const std::string& dvdRoot)
{
    return RowInputName(dvdRoot, record.TitleIndex, record);
}

std::string EditSourceName(const TlvFilesRecord& record, const std::string& dvdRoot)
{
    // A non-empty SourceFile marks a file row.
    if (!record.SourceFile.empty()) {
        return record.SourceFile;
    }
    std::string name = "DVD Title " + std::to_string(record.TitleIndex + 1);
    std::filesystem::path disc(dvdRoot);
    // "/media/dvd/" has an empty filename; its parent path's filename "dvd" gives "DVD Title 1
    // (dvd)".
    if (!disc.has_filename()) {
        disc = disc.parent_path(); // a folder given with its closing slash
    }
    if (!disc.filename().empty()) {
        name += " (" + disc.filename().string() + ")";
    }
    return name;
}

TEditSource EditSourceOf(const TlvFilesRecord& record, const std::string& dvdRoot)
{
    return {EditPreviewInputName(record, dvdRoot), EditSourceName(record, dvdRoot)};
}

} // namespace vek

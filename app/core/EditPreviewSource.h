#pragma once
// What the trim, crop and watermark dialogs play for a row, and the name they show for it.
#include <string>

#include "app/core/LvFilesRecord.h"

namespace vek {

// The row's own source, read exactly as its conversion will read it (RowInputName): a file
// row its file; a title row its title (the record's TitleIndex) on the open disc, with the
// row's chapters and streams. Empty when there is nothing to play.
std::string EditPreviewInputName(const TlvFilesRecord& record, const std::string& dvdRoot);

// The source name the dialogs show: a file row's file; a title row's "DVD Title " + its
// number, then the disc's name in brackets.
std::string EditSourceName(const TlvFilesRecord& record, const std::string& dvdRoot);

// What an editing dialog plays for a row and the name it shows.
struct TEditSource {
    std::string InputName; // empty: nothing to play
    std::string SourceName;
};
TEditSource EditSourceOf(const TlvFilesRecord& record, const std::string& dvdRoot);

} // namespace vek

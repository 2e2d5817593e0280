#include "app/core/EditPreviewSource.h"

#include <cstdio>

#include "components/DVDPlugIn.h"

namespace vek {

std::string EditPreviewInputName(const TlvFilesRecord& record, int rowIndex, const std::string& dvdRoot)
{
    if (!record.SourceFile.empty()) {
        return record.SourceFile;
    }
    if (dvdRoot.empty() || rowIndex < 0) {
        return {};
    }
    const int title = rowIndex + 1;
    const int n = std::snprintf(nullptr, 0, DVDInputNameFormat, dvdRoot.c_str(), title, 0, 99, 128, 32, 2, 0);
    std::string name(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(name.data(), name.size(), DVDInputNameFormat, dvdRoot.c_str(), title, 0, 99, 128, 32, 2, 0);
    name.resize(static_cast<size_t>(n));
    return name;
}

} // namespace vek

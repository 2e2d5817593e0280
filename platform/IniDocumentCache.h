#pragma once
#include "platform/IniDocument.h"

#include <chrono>
#include <memory>
#include <string>

namespace vek {

// Parsed INI files of this process, so that a read does not parse the whole file again.
// An entry is used only while the file on disk is the one it was read from (same device,
// inode, size, change and modification times) and only for a file that has not changed for a
// few seconds; any write through this process forgets every entry. A missing or unreadable
// file reads as an empty document and is not kept.
class TIniDocumentCache {
public:
    static std::shared_ptr<const TIniDocument> Read(const std::string& fileName, std::size_t maxBytes);
    static void Forget();
    // How long a file must stay unchanged before its parse is kept (3 s unless set).
    static void SetSettleTime(std::chrono::nanoseconds time);
};

} // namespace vek

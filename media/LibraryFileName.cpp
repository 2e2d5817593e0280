#include "media/LibraryFileName.h"

namespace vek {

bool NeedsUnicodeProtocol(const std::string& name)
{
    // Protocol addresses are never wrapped, and every other name already is the byte string
    // the file protocol opens: turning it into the libraries' 8-bit text loses nothing.
    (void)name;
    return false;
}

std::string ToLibraryFileName(const std::string& name)
{
    if (NeedsUnicodeProtocol(name)) {
        return UnicodeProtocolPrefix + name;
    }
    return name;
}

std::string FromLibraryFileName(const std::string& text)
{
    const size_t prefixLength = sizeof UnicodeProtocolPrefix - 1;
    if (text.size() > prefixLength && text.compare(0, prefixLength, UnicodeProtocolPrefix) == 0) {
        return text.substr(prefixLength);
    }
    return text;
}

} // namespace vek

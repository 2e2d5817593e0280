#pragma once
// File names as the media libraries see them. Names are UTF-8; the "unicode:utf8:" form
// wraps a name for the helper's own file input (LibraryFileOpener.h).
//
// On Linux a file name is a byte string that the libraries' file protocol opens as it is,
// so no name needs wrapping: valid UTF-8 names, protocol addresses and names that are not
// valid UTF-8 (opened and reported back byte for byte) all pass unchanged. The wrapped form
// still reads back to the name it wraps, so names made elsewhere keep their meaning.
#include <string>

namespace vek {

inline constexpr char UnicodeProtocolPrefix[] = "unicode:utf8:";

// Whether the name must reach the libraries as "unicode:utf8:" + name. Never on Linux.
bool NeedsUnicodeProtocol(const std::string& name);
// The name to hand to the libraries (the caller's own copy).
std::string ToLibraryFileName(const std::string& name);
// The name a library text stands for: "unicode:utf8:X" -> X, anything else as it is.
std::string FromLibraryFileName(const std::string& text);

} // namespace vek

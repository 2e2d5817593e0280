#pragma once
// File names as the media libraries see them. Names are UTF-8; the "unicode:utf8:" form
// wraps a name for the helper's own file input (LibraryFileOpener.h).
//
// On Linux a file name is a byte string that the libraries' file protocol opens as it is,
// so names need no wrapping for their characters: valid UTF-8 names, protocol addresses and
// names that are not valid UTF-8 (opened and reported back byte for byte) pass unchanged.
// Only an existing local file whose name reads like a protocol address ("clip:1.mp4") is
// wrapped, so that it opens as the file (new outputs: ToLibraryOutputName in
// LibraryFileOpener.h). The wrapped form reads back to the name it wraps.
#include <string>

namespace vek {

inline constexpr char UnicodeProtocolPrefix[] = "unicode:utf8:";

// Whether the name must reach the libraries as "unicode:utf8:" + name.
bool NeedsUnicodeProtocol(const std::string& name);
// Whether the name reads like "scheme:rest" with a scheme that no protocol of the loaded
// libraries takes ("Movie: Part 2.mkv"); false before the libraries are loaded.
bool ReadsLikeUnknownAddress(const std::string& name);
// The name to hand to the libraries (the caller's own copy).
std::string ToLibraryFileName(const std::string& name);
// The name a library text stands for: "unicode:utf8:X" -> X, anything else as it is.
std::string FromLibraryFileName(const std::string& text);

} // namespace vek

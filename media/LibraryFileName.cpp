#include "media/LibraryFileName.h"

#include <filesystem>
#include <system_error>

#include "media/FFmpegApi.h"

namespace vek {

namespace {

// The libraries take "scheme:rest" for a protocol address when the scheme is made of
// letters, digits, '+', '-' and '.'; a name with a folder part before its colon is a file.
bool LooksLikeProtocolAddress(const std::string& name)
{
    const size_t colon = name.find(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    for (size_t i = 0; i < colon; ++i) {
        const char c = name[i];
        const bool scheme = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                            c == '-' || c == '.';
        if (!scheme) {
            return false;
        }
    }
    return true;
}

// Addresses of these protocols are never wrapped, whatever lies on the disk.
bool IsListedProtocol(const std::string& name)
{
    const std::string word = ":" + name.substr(0, name.find(':')) + ":";
    return std::string(":unicode:stream:gopher:http:pipe:rtp:tcp:udp:").find(word) != std::string::npos;
}

} // namespace

bool NeedsUnicodeProtocol(const std::string& name)
{
    // Every name already is the byte string the file protocol opens. Only a local file whose
    // name reads like a protocol address ("clip:1.mp4") is wrapped, so that it opens as the
    // file instead of failing as an unknown protocol.
    if (!LooksLikeProtocolAddress(name) || IsListedProtocol(name)) {
        return false;
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool ReadsLikeUnknownAddress(const std::string& name)
{
    return LooksLikeProtocolAddress(name) && !IsListedProtocol(name) && ff::avio_find_protocol_name &&
           !ff::avio_find_protocol_name(name.c_str());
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

#pragma once
#include <stdexcept>
#include <string>

namespace dvddec {

// A failure with the negative errno value the C interface hands back.
class TDvdError : public std::runtime_error {
public:
    TDvdError(int code, const std::string& what) : std::runtime_error(what), Code(code) {}
    int Code;
};

// printf-style text for error messages.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The calling thread's last failure text, as DVDGetLastError returns it (cut at 1023 bytes).
void SetLastError(const std::string& text);
const char* LastError();

} // namespace dvddec

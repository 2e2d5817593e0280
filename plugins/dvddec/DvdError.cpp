#include "plugins/dvddec/DvdError.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <vector>

namespace dvddec {

namespace {
// Plain bytes: a thread_local with a destructor would pin the library to the thread's exit
// and outlive a dlclose.
constexpr size_t LastErrorSize = 1024;
thread_local char LastErrorText[LastErrorSize];
} // namespace

std::string Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        std::vector<char> buffer(static_cast<size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
        text.assign(buffer.data(), static_cast<size_t>(n));
    }
    va_end(args);
    return text;
}

void SetLastError(const std::string& text)
{
    const size_t n = std::min(text.size(), LastErrorSize - 1);
    std::memcpy(LastErrorText, text.data(), n);
    LastErrorText[n] = '\0';
}

const char* LastError() { return LastErrorText; }

} // namespace dvddec

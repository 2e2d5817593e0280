/*
 * Loads a whole file into a vector and appends one zero byte. The file is opened in binary mode,
 * refused if it is a directory, and measured by seeking to its end. It is then read with one fread
 * call, and the returned size counts the zero byte.
 */
#include "media/ReadWholeFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>

namespace vek {

namespace {
struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

int ReadWholeFile(const std::string& fileName, std::vector<char>& buffer, std::size_t& size)
{
    buffer.clear();
    size = 0;
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file) {
        return -1;
    }
    // A directory opens for reading on Linux but has no bytes to give.
    struct stat info {};
    if (::fstat(::fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode)) {
        return -1;
    }
    if (::fseeko(file.get(), 0, SEEK_END) != 0) {
        return -1;
    }
    const off_t length = ::ftello(file.get());
    if (length < 0 || ::fseeko(file.get(), 0, SEEK_SET) != 0) {
        return -1;
    }
    // The >= leaves room for the extra zero byte; a length the vector cannot hold returns -12, the
    // same as a failed allocation.
    if (static_cast<unsigned long long>(length) >= buffer.max_size()) {
        return -12;
    }
    try {
        buffer.resize(static_cast<std::size_t>(length) + 1);
    } catch (const std::bad_alloc&) {
        return -12;
    }
    // A short read shrinks the result: with length 10 and 7 bytes read, buffer[7] becomes 0, the
    // buffer holds 8 bytes and size is 8.
    const std::size_t read = std::fread(buffer.data(), 1, static_cast<std::size_t>(length), file.get());
    buffer[read] = '\0';
    buffer.resize(read + 1);
    size = read + 1;
    return 0;
}

} // namespace vek

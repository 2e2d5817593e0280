#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace vek {

// Reads a whole file into buffer followed by one zero byte (text files become C strings);
// size is the byte count read + 1 (buffer.size() == size). Returns 0, -1 when the file
// cannot be opened (or is no regular file) or -12 when the buffer cannot be had.
int ReadWholeFile(const std::string& fileName, std::vector<char>& buffer, std::size_t& size);

} // namespace vek

#pragma once
#include <string>

namespace vek {

// The common name shown for an ID3v2-style tag ("TALB" -> "album"); any other key as it is.
std::string MetadataDisplayKey(const std::string& key);

} // namespace vek

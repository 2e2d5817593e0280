#pragma once
// The small disc behind the DVD title fuzzer and its seeds: two title sets, chapters,
// two audio streams and a subtitle stream, so every part of the IFO parsing has data.
#include <filesystem>
#include <string>
#include <vector>

namespace vekfuzz {

// The IFO files the fuzzer's first byte chooses among (each is written over its .BUP too,
// since the reader falls back to the backup copy).
const std::vector<std::string>& FuzzDvdIfoNames();

// Authors the disc into folder (which gets VIDEO_TS); the clips are made in workFolder.
void AuthorFuzzDvd(const std::filesystem::path& folder, const std::filesystem::path& workFolder);

} // namespace vekfuzz

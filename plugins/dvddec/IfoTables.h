#pragma once
#include <cstdint>
#include <span>

namespace dvddec {

// libdvdread 6.1 trusts an IFO's table positions and sizes: a table whose first bytes cannot
// be read, or a program chain whose commands run past the file's end, is freed twice, and a
// table size from the file is allocated as it stands (up to 4 GB). So the tables of a
// VIDEO_TS or VTS_nn_0 information file must lie inside it before ifoOpen sees it.
// ifo: the whole file. A file too short for a header or with neither identifier passes:
// ifoOpen refuses it safely.
bool TablesInsideFile(std::span<const std::uint8_t> ifo);

} // namespace dvddec

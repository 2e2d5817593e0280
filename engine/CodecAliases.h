#pragma once
#include <string>

namespace vek {

// Codec names of the 2010 libraries that the current libraries spell differently. Names
// that are current, unknown, or have no codec at all now (AMR-NB encoding: the lookup then
// fails with its "Unknown encoder" text) come back unchanged. Case-sensitive, as the
// libraries' own lookup is.
std::string EncoderNameAlias(const std::string& name);
std::string DecoderNameAlias(const std::string& name);

} // namespace vek

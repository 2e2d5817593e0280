#pragma once
#include <string>

#include "plugins/dvddec/dvddec.h"

namespace dvddec {

struct TStreamName {
    std::string Path;
    TDVDParams Params{};
};

// Splits "opendvd:PATH|Title=1,FromChapter=2,..." (the "opendvd:" prefix is optional).
// Keys are matched without regard to case and may come in any order; the ones left out
// keep their value from defaults. Throws TDvdError (-EINVAL) for an empty path, an unknown
// key or a value that is not a whole number.
TStreamName ParseStreamName(const std::string& name, const TDVDParams& defaults);

} // namespace dvddec

#pragma once
#include "plugins/dvddec/TitleLayout.h"
#include "plugins/dvddec/dvddec.h"

namespace dvddec {

// The title's record from its title set's attributes and program chains. Throws TDvdError.
TDVDTitleInfo ReadTitleInfo(TDvdDisc& disc, int titleNumber);

// The record for a layout already resolved.
TDVDTitleInfo MakeTitleInfo(const TTitleLayout& layout);

} // namespace dvddec

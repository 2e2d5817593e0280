#pragma once
// The product's support page: the "support.html" page of its web site.
#include <string>

namespace vek {

class TGlobalObject;

std::string SupportPageUrl(const TGlobalObject& global);

} // namespace vek

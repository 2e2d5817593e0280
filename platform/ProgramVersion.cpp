#include "platform/ProgramVersion.h"

#include "platform/VersionInfo.h"

namespace vek {

std::string ProgramVersion() { return VEK_VERSION_TEXT; }

TProgramVersion ProgramVersionNumbers()
{
    // A missing component of the project version is configured as an empty text.
    return TProgramVersion{VEK_VERSION_MAJOR + 0, VEK_VERSION_MINOR + 0, VEK_VERSION_PATCH + 0, VEK_VERSION_TWEAK + 0};
}

} // namespace vek

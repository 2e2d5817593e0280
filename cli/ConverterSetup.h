#pragma once
// The steps before a conversion that the converting commands share.
#include <string>

namespace vek {

class TConverterComponent;
class TGlobalObject;

// Selects the profile (writing its defaults when it was never set), stores outDir (when
// given) as the output folder "OutPutDir" as the window's folder box does, quietens the
// component's console output and loads the media libraries. False with the reason printed.
bool PrepareConversion(const TGlobalObject& global, int code, const std::string& outDir,
                       TConverterComponent& converter);

} // namespace vek

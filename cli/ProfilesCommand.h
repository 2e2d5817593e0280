#pragma once

namespace vek {

// "vekrip profiles [--settings FILE]": the catalogue with its codes and each profile's
// current choices (or, for a profile never set, the defaults its format file names).
int ProfilesCommand(int argc, char** argv);

} // namespace vek

#pragma once

namespace vek {

// "vekrip convert FILE... --profile CODE [--trim START,LENGTH|START-END] [--out DIR]
// [--fit|--keep-size] [--settings FILE]": converts files with a profile of the catalogue, as
// the window's file start does; --trim converts the same part of each file.
int ConvertCommand(int argc, char** argv);

} // namespace vek

#pragma once

namespace vek {

// "vekrip convert FILE... --profile CODE [--out DIR] [--fit|--keep-size] [--settings FILE]":
// converts files with a profile of the catalogue, as the window's file start does.
int ConvertCommand(int argc, char** argv);

} // namespace vek

#pragma once

namespace vek {

// "vekrip rip DVD --profile CODE [--titles 1,3] [--chapters A-B] [--audio ID]
// [--subtitle ID] [--trim START,LENGTH] [--out DIR] [--fit|--keep-size] [--settings FILE]":
// rips titles of a DVD with a profile of the catalogue, as the window's title start does.
int RipCommand(int argc, char** argv);

} // namespace vek

#pragma once

namespace vek {

// "vekrip set-param CODE NAME VALUE [NAME VALUE]... [--settings FILE]" and
// "vekrip set-param CODE default": writes the profile's parameters into the settings file
// as the window's parameter panel does (index and "para" keys, the same checks).
int ParamCommand(int argc, char** argv);

} // namespace vek

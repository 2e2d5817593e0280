#pragma once
// "vekrip help COMMAND" and "vekrip COMMAND --help": what one command does and takes.
#include <string>

namespace vek {

// Prints the command's help on standard output and returns 0; an unknown command gets a
// message on standard error and 2.
int CommandHelp(const std::string& command);

// Whether the words after a command ask for its help (--help, -help or -h among them).
bool AsksForHelp(int argc, char** args);

} // namespace vek

#pragma once

namespace vek {

// "probe FILE": prints the media probe's description of a file. args are the words after
// the command. Returns the process exit code.
int ProbeCommand(int argc, char** args);

} // namespace vek

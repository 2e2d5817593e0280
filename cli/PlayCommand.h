#pragma once
namespace vek {

// "vekrip play NAME": plays a file or an "opendvd:" title in a plain window until its end,
// Escape or closing the window. Space pauses and resumes, the arrow keys seek 10 s.
// args: the command's arguments (one name). Returns the program's exit code.
int PlayCommand(int argc, char** argv);

} // namespace vek

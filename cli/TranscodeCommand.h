#pragma once

namespace vek {

// "transcode ARGS": runs one conversion task. "-i FILE" opens an input, "-name value" sets
// an engine option (in order), a bare file name opens an output. Ctrl-C stops the run
// cleanly. Returns the process exit code (0 success, 1 failure with the error on stderr).
int TranscodeCommand(int argc, char** args);

} // namespace vek

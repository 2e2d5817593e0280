#pragma once

namespace vek {

// "transcode ARGS": one conversion task of the converter component. Options before "-i FILE"
// are the input's, "-name value" before an output name are that output's (in order), and
// options up to a "-new…" after an output still belong to it. Prints the progress line and
// a summary; Ctrl-C stops the run with the output closed properly. Returns the process exit
// code (0 success or stopped, 1 failure with the error on stderr, 2 usage).
int TranscodeCommand(int argc, char** args);

// The transcode command's help: its command line, the "opendvd:" input form and the options
// it understands (the engine's table, switches marked).
void PrintTranscodeHelp();

} // namespace vek

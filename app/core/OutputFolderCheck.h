#pragma once
// Whether a batch can write into its output folder, asked before any task is set up.
#include <string>

namespace vek {

inline constexpr const char* OutputFolderProblemCaption = "Warning";

// Empty when folder can take new files, or does not exist yet (the output naming creates
// it, or warns when it cannot). Else "The output folder cannot be written:" with the folder
// and the system's reason on lines of their own.
std::string OutputFolderProblem(const std::string& folder);

} // namespace vek

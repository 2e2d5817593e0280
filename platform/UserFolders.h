#pragma once
// The user's own folders: home and the XDG user directories, and making a folder.
#include <string>

namespace vek {

// $HOME, else the password database's entry, else "/tmp". No trailing '/'.
std::string HomeFolder();

// The user's Videos folder: XDG_VIDEOS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs
// ($HOME/.config/user-dirs.dirs when XDG_CONFIG_HOME is unset or relative), with "$HOME"
// expanded; $HOME/Videos when the file or the line is missing or names a relative path.
// Only named, never created. No trailing '/'.
std::string UserVideosFolder();

// Makes folder with its parents when it is missing; true when it is a folder then.
bool EnsureFolder(const std::string& folder);

} // namespace vek

#pragma once
// Where the game keeps its files: the folder given on the command line (--data-dir), else
// $XDG_DATA_HOME/quorbital, else ~/.local/share/quorbital.

#include <string>
#include <string_view>

namespace engine {

// The rule itself, with the environment passed in (null or empty means unset). A relative
// XDG_DATA_HOME is ignored, as the XDG base-directory rules say. With no home either, the
// folder "quorbital-data" under the working directory.
std::string ResolveDataDirectory(std::string_view commandLineDir, const char* xdgDataHome, const char* home);

// The same, reading XDG_DATA_HOME and HOME from the environment.
std::string ResolveDataDirectory(std::string_view commandLineDir);

}  // namespace engine

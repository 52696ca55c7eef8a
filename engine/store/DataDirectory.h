#pragma once
// Where an application keeps its files: the folder given on the command line (--data-dir), else
// $XDG_DATA_HOME/APP, else ~/.local/share/APP, where APP is the application's name.

#include <string>
#include <string_view>

namespace engine {

// The rule itself, with the environment passed in (null or empty means unset). A relative
// XDG_DATA_HOME is ignored, as the XDG base-directory rules say. With no home either, the
// folder "APP-data" under the working directory.
std::string ResolveDataDirectory(std::string_view commandLineDir, std::string_view appName,
                                 const char* xdgDataHome, const char* home);

// The same, reading XDG_DATA_HOME and HOME from the environment.
std::string ResolveDataDirectory(std::string_view commandLineDir, std::string_view appName);

}  // namespace engine

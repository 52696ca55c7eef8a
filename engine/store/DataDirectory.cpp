/*
 * Works out the path from its arguments and the environment alone; nothing here creates the folder
 * or checks that it exists.
 */
#include "engine/store/DataDirectory.h"

#include <cstdlib>

namespace engine {

namespace {
bool IsSet(const char* value) {
    return value && value[0] != '\0';
}

// Strips trailing slashes but keeps a lone root: "/data//" with "game" gives "/data/game", and "/"
// with "game" gives "/game", not "//game".
std::string Join(std::string base, std::string_view tail) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base != "/") base += '/';
    base += tail;
    return base;
}
}  // namespace

std::string ResolveDataDirectory(std::string_view commandLineDir, std::string_view appName,
                                 const char* xdgDataHome, const char* home) {
    if (!commandLineDir.empty()) return std::string(commandLineDir);
    if (IsSet(xdgDataHome) && xdgDataHome[0] == '/') return Join(xdgDataHome, appName);
    if (IsSet(home)) return Join(Join(home, ".local/share"), appName);
    return std::string(appName) + "-data";
}

std::string ResolveDataDirectory(std::string_view commandLineDir, std::string_view appName) {
    return ResolveDataDirectory(commandLineDir, appName, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace engine

#pragma once
// Why a resource or a scene file could not be loaded: the file (relative to the asset folder),
// the place in it (a line and column for malformed JSON, an object path for bad content) and the
// reason, as one line for the log.

#include <string>

namespace engine {

struct LoadError {
    std::string file;
    int line = 0;  // 1-based; 0 when the error is not about the text
    int column = 0;
    std::string objectPath;  // "/model_game/Prefab/Block/4", or empty
    std::string reason;

    // "scenes/Game.json:12:5: syntax error ..." or "scenes/Game.json: /a/b: unknown component type ..."
    std::string Message() const {
        std::string m = file.empty() ? std::string("(no file)") : file;
        if (line > 0) {
            m += ":" + std::to_string(line);
            if (column > 0) m += ":" + std::to_string(column);
        }
        m += ": ";
        if (!objectPath.empty()) m += objectPath + ": ";
        m += reason;
        return m;
    }
};

}  // namespace engine

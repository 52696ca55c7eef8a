#include "game/foundation/StringUtils.h"

namespace game {

std::string StringUtils::ConnectString(std::initializer_list<std::string_view> values) {
    // Size once so joining a long key costs one allocation.
    std::size_t length = 0;
    for (std::string_view piece : values) length += piece.size();
    std::string text;
    text.reserve(length);
    for (std::string_view piece : values) {
        if (!piece.empty()) text.append(piece.data(), piece.size());
    }
    return text;
}

}  // namespace game

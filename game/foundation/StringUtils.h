#pragma once
// Joins text pieces into display texts, store keys and event names.

#include <initializer_list>
#include <string>
#include <string_view>

namespace game {

class StringUtils {
public:
    // The pieces in order; empty (or default-constructed, i.e. absent) pieces add nothing.
    static std::string ConnectString(std::initializer_list<std::string_view> values);
};

}  // namespace game

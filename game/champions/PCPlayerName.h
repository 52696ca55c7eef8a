#pragma once
// One line of the display-name resource "UserInfo": a JSON object with the text field "name".

#include <string>

namespace game {

struct PCPlayerName {
    std::string name;
};

}  // namespace game

// The display names: the list shipped in the text resource "UserInfo" and the one-time naming of
// the player's backend account. Players never type a name; each installation draws one from the list.
//
// The resource's layout: lines separated by line feeds; the first and the last line are not read
// (they open and close the list); every line between holds one JSON object {"name": "..."}, and
// whatever follows the object on its line (a separating comma) is ignored.

#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/champions/PCPlayerName.h"
#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "game/foundation/ResourcesUtils.h"
#include "game/services/PlayFabSDK.h"

namespace game {

namespace {

constexpr std::string_view kNameResource = "UserInfo";

struct RobotNameState {
    std::optional<std::vector<std::string>> names;  // absent until first loaded
    std::mt19937 random{std::random_device{}()};
};

RobotNameState& NameState() {
    return engine::Runtime::Current().Get<RobotNameState>();
}

std::string_view Trim(std::string_view s) {
    const char* space = " \t\r\n\f\v";
    const std::size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// Reads the first JSON value of a line as a name record. False with the reader's complaint in cause
// when the line is not JSON or not a record; a null value gives no record and an empty name.
bool ReadRecord(std::string_view line, PCPlayerName& record, std::string& cause) {
    record.name.clear();
    std::istringstream in{std::string(line)};
    nlohmann::json value;
    try {
        in >> value;  // reads one value and leaves the rest of the line alone
    } catch (const nlohmann::json::exception& e) {
        cause = e.what();
        return false;
    }
    if (value.is_null()) return true;
    if (!value.is_object()) {
        cause = "not a record";
        return false;
    }
    auto it = value.find("name");
    if (it == value.end() || it->is_null()) return true;
    if (!it->is_string()) {
        cause = "\"name\" is not a text";
        return false;
    }
    record.name = it->get<std::string>();
    return true;
}

// The error as one log line: control characters of the damaged line become spaces.
std::string OneLine(const RobotNameError& error) {
    std::string line = error.message + " (" + error.cause + ")";
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return line;
}

}  // namespace

const std::vector<std::string>* GameZone::RobotName() {
    const RobotNameState& state = NameState();
    return state.names ? &*state.names : nullptr;
}

std::optional<RobotNameError> GameZone::LoadLocalRobotName() {
    RobotNameState& state = NameState();
    if (state.names) return std::nullopt;
    std::vector<std::string>& names = state.names.emplace();

    const std::string* text = ResourcesUtils::GetInstance().Load<std::string>(kNameResource);
    if (!text) return std::nullopt;

    std::vector<std::string_view> pieces;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view piece = rest.substr(0, end);
        if (!piece.empty()) pieces.push_back(piece);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }

    PCPlayerName record;
    std::string cause;
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        const std::string_view line = Trim(pieces[i]);
        if (line.empty()) continue;
        if (!ReadRecord(line, record, cause))
            return RobotNameError{"parser json fail: " + std::string(pieces[i]), cause};
        if (!record.name.empty()) names.push_back(record.name);
    }
    return std::nullopt;
}

void GameZone::LoadRobotName() {
    engine::PreferenceStore& store = engine::Runtime::Current().Store();
    if (!store.GetString(KeysHelper::KEY_UserPlayFabName).empty()) return;

    if (std::optional<RobotNameError> error = LoadLocalRobotName()) {
        // A damaged list is not guessed at: the account stays without a name and the game goes on.
        engine::Log::Error(OneLine(*error));
        return;
    }
    const std::vector<std::string>& names = *NameState().names;
    if (names.empty()) return;

    // The last name of the list is drawn only when it is the only one.
    const int count = static_cast<int>(names.size());
    std::uniform_int_distribution<int> draw(0, count > 1 ? count - 2 : 0);
    const int first = draw(NameState().random);

    // The name on its way; a name the server keeps refusing as taken gives way to the next one in the
    // list, each tried once, and only the name the server accepts is stored.
    auto current = std::make_shared<std::string>(names[static_cast<std::size_t>(first)]);
    auto tried = std::make_shared<int>(1);
    DeraZezuDOR::PlayFabSDK::GetInstance().UpdateUserDisplayName(
        *current,
        [current] {
            engine::Runtime::Current().Store().SetString(KeysHelper::KEY_UserPlayFabName, *current);
        },
        [current, tried, first](const std::string&) -> std::string {
            const std::vector<std::string>* list = RobotName();
            if (!list || *tried >= static_cast<int>(list->size())) return {};
            const std::size_t next = static_cast<std::size_t>(first + *tried) % list->size();
            ++*tried;
            *current = (*list)[next];
            return *current;
        });
}

}  // namespace game

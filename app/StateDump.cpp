#include "app/StateDump.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/board/BlockInfo.h"
#include "game/board/GameModelManager.h"
#include "game/core/GameZone.h"

namespace quorbital {

namespace {

nlohmann::json Prefs(engine::PreferenceStore& store) {
    nlohmann::json prefs = nlohmann::json::object();
    for (const std::string& key : store.Keys()) {
        switch (store.TypeOf(key)) {
            case engine::PrefType::Int:
                prefs[key] = store.GetInt(key);
                break;
            case engine::PrefType::Float: {
                double v = store.GetDouble(key);
                if (std::isfinite(v))
                    prefs[key] = v;
                else
                    prefs[key] = nullptr;
                break;
            }
            case engine::PrefType::String:
                prefs[key] = store.GetString(key);
                break;
            case engine::PrefType::None:
                break;
        }
    }
    return prefs;
}

nlohmann::json Board() {
    game::GameModelManager& model = game::GameModelManager::Instance();
    nlohmann::json blocks = nlohmann::json::array();
    for (const game::BlockInfo* info : model.blockInfoOnMap) {
        bool earning = std::find(model.mapEnableMoneyBlocks.begin(), model.mapEnableMoneyBlocks.end(),
                                 info) != model.mapEnableMoneyBlocks.end();
        blocks.push_back({{"value", info->blockValue},
                          {"x", static_cast<int>(info->mapPos.x)},
                          {"y", static_cast<int>(info->mapPos.y)},
                          {"earning", earning}});
    }
    nlohmann::json openCells = nlohmann::json::array();
    for (engine::Vector2 c : model.MapTotalPos)
        openCells.push_back({static_cast<int>(c.x), static_cast<int>(c.y)});
    return {{"blocks", blocks},
            {"slots", model.notMapBlockKeys},
            {"totalMultiple", model.totalMultiple()},
            {"nowGameLine", model.nowGameLine},
            {"openCells", openCells}};
}

// Objects one member per line; arrays on one line, so cells and slots read as [x, y] and [4, -1, -1].
void Write(const nlohmann::json& j, int indent, std::string& out) {
    if (j.is_object()) {
        if (j.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            out.append(static_cast<std::size_t>(indent + 2), ' ');
            out += nlohmann::json(it.key()).dump() + ": ";
            Write(it.value(), indent + 2, out);
        }
        out += "\n";
        out.append(static_cast<std::size_t>(indent), ' ');
        out += "}";
    } else if (j.is_array() && !j.empty() && j.front().is_object()) {
        out += "[\n";
        for (std::size_t i = 0; i < j.size(); ++i) {
            out.append(static_cast<std::size_t>(indent + 2), ' ');
            out += j[i].dump();
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        out.append(static_cast<std::size_t>(indent), ' ');
        out += "]";
    } else {
        out += j.dump();
    }
}

}  // namespace

std::string DumpState(engine::Runtime& runtime) {
    // nlohmann's object keeps keys sorted, so the text is stable.
    nlohmann::json state = {{"frame", runtime.Clock().FrameCount()},
                            {"prefs", Prefs(runtime.Store())},
                            {"board", Board()},
                            {"canAction", game::GameZone::CanAction()}};
    std::string out;
    Write(state, 0, out);
    return out + "\n";
}

bool WriteStateDump(const std::string& path, engine::Runtime& runtime) {
    std::string text = DumpState(runtime);
    if (path == "-") {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace quorbital

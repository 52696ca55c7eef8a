#include "app/StateDump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/SessionFrames.h"
#include "engine/resources/SceneManager.h"
#include "game/board/BlockInfo.h"
#include "game/board/GameModelManager.h"
#include "game/champions/ChampionsRankDataManager.h"
#include "game/core/GameZone.h"
#include "game/core/PlayerStatistics.h"
#include "game/core/UserInfo.h"
#include "game/services/PlayFabSDK.h"
#include "game/tutorial/NoviceGuidanceManager.h"
#include "game/ui/MainUICtrl.h"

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
    for (const game::BlockInfo* info : model.BoardBlocks()) {
        bool earning = std::find(model.EarningBlocks().begin(), model.EarningBlocks().end(), info) !=
                       model.EarningBlocks().end();
        blocks.push_back({{"value", info->blockValue},
                          {"x", static_cast<int>(info->mapPos.x)},
                          {"y", static_cast<int>(info->mapPos.y)},
                          {"earning", earning}});
    }
    nlohmann::json openCells = nlohmann::json::array();
    for (engine::Vector2 c : model.OpenCells())
        openCells.push_back({static_cast<int>(c.x), static_cast<int>(c.y)});
    return {{"blocks", blocks},
            {"slots", model.WaitingSlotValues()},
            {"totalMultiple", model.totalMultiple()},
            {"nowGameLine", model.TopRow()},
            {"openCells", openCells}};
}

// The leaderboard as the panel would show it now: the rows are rebuilt from the last fetched lists
// and the live total into lists of the dump's own, so dumping reports no rank change and restarts no
// countdown. rank is the 1-based rank shown, userRank the 0-based position (-1: none yet).
nlohmann::json Champions(engine::Runtime& runtime) {
    nlohmann::json champions = {
        {"userRank", -1}, {"forward", nlohmann::json::array()}, {"around", nlohmann::json::array()}};
    game::ChampionsRankDataManager* ranks = runtime.Find<game::ChampionsRankDataManager>();
    if (!ranks) return champions;
    champions["userRank"] = ranks->userRank;
    // Dumping makes nothing: no backend wrapper is created for it.
    const DeraZezuDOR::PlayFabSDK* backend = runtime.Find<DeraZezuDOR::PlayFabSDK>();
    auto rows = [&](bool force, bool arrived, const game::ChampionsRankDataManager::EntryList& pool) {
        nlohmann::json out = nlohmann::json::array();
        if (!arrived && pool.empty()) return out;
        game::ChampionsRankDataManager::EntryList shown(3);
        ranks->AnalysisData(force, 3, shown, pool);
        for (const auto& row : shown) {
            if (row.PlayFabId.empty()) continue;
            const bool self = backend && backend->IsSelf(row.PlayFabId);
            out.push_back({{"name", self ? std::string("You") : row.DisplayName},
                           {"rank", row.Position + 1},
                           {"value", row.StatValue}});
        }
        return out;
    };
    champions["forward"] = rows(false, ranks->forwardCompleted, ranks->forwardRankPoolData);
    champions["around"] = rows(true, ranks->aroundCompletd, ranks->aroundRankPoolData);
    return champions;
}

// Whether the HUD's block buttons look usable (a button that looks disabled does nothing when tapped,
// and one that looks usable buys).
nlohmann::json Hud() {
    game::MainUICtrl& hud = game::MainUICtrl::Instance();
    return {{"moneyBlockBtn", hud.MoneyBlockBtn().Enable()}, {"adBlockBtn", hud.AdBlockBtn().Enable()}};
}

// The statistics screen's figures. Play time not yet written is counted; dumping creates nothing
// that the game has not (a run without the statistics reads them from the store).
nlohmann::json Statistics(engine::Runtime& runtime) {
    engine::PreferenceStore& store = runtime.Store();
    game::PlayerStatistics fromStore(store);
    game::PlayerStatistics* live = runtime.Find<game::PlayerStatistics>();
    game::PlayerStatistics& stats = live ? *live : fromStore;
    game::UserInfo storedUser(store);
    game::UserInfo* liveUser = runtime.Find<game::UserInfo>();
    game::UserInfo& user = liveUser ? *liveUser : storedUser;
    const double total = user.TotalCoin();
    return {{"totalEarned", std::isfinite(total) ? nlohmann::json(total) : nlohmann::json()},
            {"timePlayed", std::round(stats.TimePlayed() * 100.0) / 100.0},
            {"highestBlock", user.UserMergeMax()},
            {"blocksMerged", stats.BlocksMerged()},
            {"videosWatched", stats.VideosWatched()},
            {"offlineEarned", stats.OfflineEarned()}};
}

nlohmann::json Tutorial() {
    game::NoviceGuidanceManager& guide = game::NoviceGuidanceManager::Instance();
    return {{"step", static_cast<int>(guide.CurrentStep())}, {"inGuide", guide.InGuide()}};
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
    const std::string& scene = runtime.Scenes().ActiveSceneName();
    const DeraZezuDOR::PlayFabSDK* backend = runtime.Find<DeraZezuDOR::PlayFabSDK>();
    nlohmann::json state = {{"frame", SessionFrames::GameFrame(runtime)},
                            {"scene", scene},
                            {"loggedIn", backend && backend->isLogined},
                            {"prefs", Prefs(runtime.Store())},
                            // The board exists from the game scene on.
                            {"board", scene == "Game" ? Board() : nlohmann::json()},
                            {"canAction", game::GameZone::CanAction()},
                            {"champions", Champions(runtime)},
                            {"hud", scene == "Game" ? Hud() : nlohmann::json()},
                            {"statistics", Statistics(runtime)},
                            {"tutorial", Tutorial()}};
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

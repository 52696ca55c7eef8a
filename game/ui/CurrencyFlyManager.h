#pragma once
// The HUD's fly effects: a burst of coin icons that spread out and then fly into the coin
// display, and a leaderboard icon that pops up and flies into the rank badge. Icons come from
// pools that grow to the largest number in flight and are then reused: once warm, an effect
// creates no objects.
//
// Expected below the effects' root ("MainUI" › "Max"):
//   MoneyParent       target of the coin icons, placed over the coin display
//   ChampionsParent   target of the leaderboard icon, placed over the rank badge
//   Pool              hidden holder of parked icons and of the templates
//     MoneyIcon       coin icon template (icons are switched on when taken)
//     ChampionsIcon   leaderboard icon template (must be switched on itself)

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class CurrencyFlyManager {
public:
    // Spread of the coin icons around the root; the upper bounds are excluded.
    static constexpr int Min_X = -300;
    static constexpr int Max_X = 300;
    static constexpr int Min_Y = -240;
    static constexpr int Max_Y = 300;
    static constexpr int MONEY_FlyCount = 10;
    static constexpr float MONEY_Fly_Middle = 0.3f;   // spread-out move
    static constexpr float MONEY_Middle_Stay = 0.3f;  // pause before the flight
    static constexpr float MONEY_Fly_End = 0.4f;      // flight into the coin display
    static constexpr float CHAMPIONS_Scale_Big = 0.3f;
    static constexpr float CHAMPIONS_Middle_Stay = 0.2f;
    static constexpr float CHAMPIONS_Fly_End = 0.5f;

    static constexpr std::string_view MoneyParentName = "MoneyParent";
    static constexpr std::string_view ChampionsParentName = "ChampionsParent";
    static constexpr std::string_view PoolName = "Pool";
    static constexpr std::string_view MoneyIconName = "MoneyIcon";
    static constexpr std::string_view ChampionsIconName = "ChampionsIcon";

    static CurrencyFlyManager& Instance();
    CurrencyFlyManager() = default;
    CurrencyFlyManager(const CurrencyFlyManager&) = delete;
    CurrencyFlyManager& operator=(const CurrencyFlyManager&) = delete;

    // Once, with "MainUI" › "Max".
    void InitUI(engine::SceneObject* root);
    // One burst of coin icons (after offline earnings are granted).
    void MoneyFly();
    // One leaderboard icon; call runs once it has arrived.
    void ChampionsFly(std::function<void()> call);

    // An icon from its pool, or a copy of the template when the pool is empty (null before InitUI).
    engine::SceneObject* GetMoney();
    engine::SceneObject* GetChampions();
    // Parks an icon under "Pool"; an icon already parked stays parked once.
    void RecycleMoney(engine::SceneObject* target);
    void RecycleChampions(engine::SceneObject* target);

    // A point with x in [Min_X, Max_X) and y in [Min_Y, Max_Y).
    engine::Vector2 GetRandomPos();
    // A whole number in [min, max); min when the range is empty.
    int RandomValue(int min, int max);

    engine::Handle<engine::SceneObject> defultParent;
    engine::Handle<engine::SceneObject> moneyParent;
    engine::Handle<engine::SceneObject> championsParent;
    engine::Handle<engine::SceneObject> poolParent;
    engine::Handle<engine::SceneObject> moneyIconTemplate;
    engine::Handle<engine::SceneObject> championsIconTemplate;
    std::vector<engine::Handle<engine::SceneObject>> moneyIconPools;
    std::vector<engine::Handle<engine::SceneObject>> championsIconPools;

private:
    engine::SceneObject* Take(std::vector<engine::Handle<engine::SceneObject>>& pool,
                              engine::SceneObject* templ);
    void Park(std::vector<engine::Handle<engine::SceneObject>>& pool, engine::SceneObject* target);
    void MoneyFlyEnd(const std::vector<engine::SceneObject*>& icons);
    // Drops every object of a scene that is going away, and the flights still scheduled for them.
    void Forget();

    std::uint32_t random_ = 0x9e3779b9u;  // fixed start: effects replay identically
    std::uint32_t epoch_ = 0;             // changes when the effects' objects are dropped
};

}  // namespace game

/*
 * Flies pooled icons in two legs: an icon is taken from its pool, shown around the root, then
 * after a delay moved under its target, tweened to that target's origin and parked again. The
 * second leg runs from a delayed callback that remembers the epoch in which it began. Setting up
 * again changes the epoch, so a pending callback returns before using icons of the earlier set-up.
 */
#include "game/ui/CurrencyFlyManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/GameZone.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/foundation/GameUtils.h"
#include "game/ui/UiHelpers.h"

namespace game {

CurrencyFlyManager& CurrencyFlyManager::Instance() {
    return engine::Runtime::Current().Get<CurrencyFlyManager>();
}

void CurrencyFlyManager::Forget() {
    defultParent = moneyParent = championsParent = poolParent = nullptr;
    moneyIconTemplate = championsIconTemplate = nullptr;
    moneyIconPools.clear();
    championsIconPools.clear();
    ++epoch_;
}

void CurrencyFlyManager::InitUI(engine::SceneObject* root) {
    // Must come first, as it clears the same handles that are filled below. The templates are
    // looked up last because they lie under the pool object.
    Forget();
    defultParent = root;
    moneyParent = GameUtils::GetChild(MoneyParentName, root);
    championsParent = GameUtils::GetChild(ChampionsParentName, root);
    poolParent = GameUtils::GetChild(PoolName, root);
    moneyIconTemplate = GameUtils::GetChild(MoneyIconName, poolParent);
    championsIconTemplate = GameUtils::GetChild(ChampionsIconName, poolParent);
}

void CurrencyFlyManager::MoneyFly() {
    // The coins are on the counter already; with reduced motion none fly there.
    if (!moneyIconTemplate || !defultParent || GameZone::ReduceMotion()) return;
    engine::TweenSystem& tweens = engine::Runtime::Current().Tweens();
    std::vector<engine::SceneObject*> icons;
    icons.reserve(MONEY_FlyCount);
    for (int i = 0; i < MONEY_FlyCount; ++i) {
        engine::SceneObject* icon = GetMoney();
        // Stops any tween still on a reused icon, so it cannot pull against the move started
        // below.
        tweens.KillAll(icon);
        icons.push_back(icon);
        icon->SetActive(true);
        icon->SetParent(defultParent, false);
        icon->SetLocalPosition({0, 0, 0});
        engine::Vector2 to = GetRandomPos();
        tweens.LocalMove(icon, {to.x, to.y, 0}, engine::TweenDesc{.duration = MONEY_Fly_Middle});
    }
    // The second leg starts 0.3 + 0.3 = 0.6 after the burst and lasts 0.4, so a burst takes 1.0 in
    // all. The raw icon pointers are used only if the epoch and the root still stand.
    Scheduler().Delay(MONEY_Fly_Middle + MONEY_Middle_Stay, [this, epoch = epoch_, icons = std::move(icons)] {
        if (epoch == epoch_ && defultParent) MoneyFlyEnd(icons);
    });
}

void CurrencyFlyManager::MoneyFlyEnd(const std::vector<engine::SceneObject*>& icons) {
    engine::TweenSystem& tweens = engine::Runtime::Current().Tweens();
    for (engine::SceneObject* icon : icons) {
        tweens.KillAll(icon);
        // The parent changes before the tween so that local (0, 0, 0) means the coin display's
        // origin.
        SetParentKeepScreen(icon, moneyParent);
        tweens.LocalMove(icon, {0, 0, 0}, engine::TweenDesc{.duration = MONEY_Fly_End},
                         [this, icon] { RecycleMoney(icon); });
    }
}

// The callback runs at once with reduced motion, otherwise after landing. It is dropped when the
// template or root is missing, or when the epoch changes before the second leg.
void CurrencyFlyManager::ChampionsFly(std::function<void()> call) {
    if (!championsIconTemplate || !defultParent) return;
    if (GameZone::ReduceMotion()) {
        if (call) call();
        return;
    }
    engine::TweenSystem& tweens = engine::Runtime::Current().Tweens();
    engine::SceneObject* icon = GetChampions();
    icon->SetParent(defultParent, false);
    icon->SetLocalPosition({0, 0, 0});
    // A reused icon comes back at full scale, so it is set to zero for the pop-up to show again.
    icon->SetLocalScale({0, 0, 0});
    tweens.Scale(icon, 1, engine::TweenDesc{.duration = CHAMPIONS_Scale_Big});
    Scheduler().Delay(
        CHAMPIONS_Scale_Big + CHAMPIONS_Middle_Stay, [this, epoch = epoch_, icon, call = std::move(call)] {
            // The HUD's root went (or was set up again): its icons went with it.
            if (epoch != epoch_ || !defultParent) return;
            SetParentKeepScreen(icon, championsParent);
            engine::Runtime::Current().Tweens().LocalMove(
                icon, {0, 0, 0}, engine::TweenDesc{.duration = CHAMPIONS_Fly_End}, [this, icon, call] {
                    // Parked before the callback, so a new flight started from there can reuse
                    // this icon.
                    RecycleChampions(icon);
                    if (call) call();
                });
        });
}

engine::SceneObject* CurrencyFlyManager::GetMoney() {
    return Take(moneyIconPools, moneyIconTemplate);
}
engine::SceneObject* CurrencyFlyManager::GetChampions() {
    return Take(championsIconPools, championsIconTemplate);
}
void CurrencyFlyManager::RecycleMoney(engine::SceneObject* target) {
    Park(moneyIconPools, target);
}
void CurrencyFlyManager::RecycleChampions(engine::SceneObject* target) {
    Park(championsIconPools, target);
}

// Takes the icon parked last and copies the template only once the pool is empty. A first burst on
// an empty pool makes 10 copies; a second one, after all have landed, makes none.
engine::SceneObject* CurrencyFlyManager::Take(std::vector<engine::Handle<engine::SceneObject>>& pool,
                                              engine::SceneObject* templ) {
    while (!pool.empty()) {
        engine::SceneObject* icon = pool.back();
        pool.pop_back();
        if (icon) return icon;  // a parked icon that went with its scene is skipped
    }
    if (!templ) return nullptr;
    return templ->GetWorld().Instantiate(*templ, poolParent);
}

void CurrencyFlyManager::Park(std::vector<engine::Handle<engine::SceneObject>>& pool,
                              engine::SceneObject* target) {
    // A second entry for the same icon would let two flights take it at once.
    if (!target || std::find(pool.begin(), pool.end(), target) != pool.end()) return;
    target->SetParent(poolParent, false);
    pool.push_back(target);
}

engine::Vector2 CurrencyFlyManager::GetRandomPos() {
    // Drawn in separate statements to fix the order, x before y, which keeps the sequence
    // repeatable.
    int x = RandomValue(Min_X, Max_X);
    int y = RandomValue(Min_Y, Max_Y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

int CurrencyFlyManager::RandomValue(int min, int max) {
    if (max <= min) return min;
    // xorshift32: cheap and the same on every platform.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    // Subtracts in 64 bits because max - min can overflow an int. For -300 and 300 the span is
    // 600, the remainder is 0 to 599 and the result -300 to 299.
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + random_ % span);
}

}  // namespace game

#pragma once
// The main heads-up display: the coin balance, the rank badge with its arrows, the three tool
// buttons (upgrades, buy a block for coins, a block for a video), the settings button and the
// robot finger's button. It keeps the two block buttons' enabled faces in step with the balance,
// the free waiting slots and video readiness, and adapts positions and widths to the screen height.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"
#include "game/ui/GameBaseBtn.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class AnimationCall;

class MainUICtrl {
public:
    static constexpr float DesignHeight = 1920.0f;
    // Rank change kinds reported by the leaderboard's rank data.
    static constexpr int RANK_Init = -1;
    static constexpr int RANK_Down = 0;
    static constexpr int RANK_Upper = 1;

    static MainUICtrl& Instance();
    MainUICtrl() = default;
    MainUICtrl(const MainUICtrl&) = delete;
    MainUICtrl& operator=(const MainUICtrl&) = delete;

    // Wires the display once (screenSize in UI canvas units); ends with Init().
    void InitUI(engine::Vector2 screenSize, engine::SceneObject* mainGo, engine::SceneObject* mainUIGo);
    // Registers the listeners; each calls back at once, so texts and faces are set on return.
    void Init();

    void Show() { Visible(true); }
    void Hide() { Visible(false); }
    void Visible(bool visible);

    // The target's local y times the height ratio; x and depth stay.
    void UIAdaptPos(engine::SceneObject* target);
    void UIAdaptScale();

    void ClickSettings();
    void UpBtnClick();
    // The coin buy button: with a free slot and enough coins, pays and adds a block of value 1.
    void MoneyBlockBtnClick();
    void AdBlockBtnClick();
    void ClickChampions();

    void CmnMoneyBuyBlockCountChange();
    void OnCoinChange(double nowCoin);
    void OnVideoAdAvailability(bool canPlay);
    void OnNotMapCanAddBlockCall(bool canAdd);
    void ChampionsDataStateCall(bool isCompleted);
    void ChampionsRankChangeCall(int changeState, int newRank);

    bool CanMapAddBlock() const;
    bool IsVideoAdCanPlay() const;
    void CheckMoneyAddBlockBtnEnable(double userCoin, bool notMapCanAdd);
    void CheckAdAddBlockBtnEnable(bool adCanPlay, bool notMapCanAdd);
    void MapAddBlock();
    void SetChampionsRankShow(int rank);

    // One-shot: run (and cleared) after the rank badge has opened the leaderboard.
    std::function<void()> ChampionesClickCall;

    engine::SceneObject* MainGo() const { return MainGo_; }
    engine::SceneObject* MainUIGo() const { return MainUIGo_; }
    float ScaleHeightMultiple() const { return scaleHeightMultiple; }
    float ScaleHeightValue() const { return scaleHeightValue; }
    std::int32_t MoneyBlockCost() const { return moneyBlockCost; }
    bool CanSeeChampionesRank() const { return canSeeChampionesRank; }
    GameBaseBtn& UpBtn() { return *upBtn; }
    GameBaseBtn& MoneyBlockBtn() { return *moneyBlockBtn; }
    GameBaseBtn& AdBlockBtn() { return *adBlockBtn; }

private:
    static void ShowArrow(engine::SceneObject* arrowGo);

    engine::Handle<engine::SceneObject> MainGo_;
    engine::Handle<engine::SceneObject> MainUIGo_;
    float scaleHeightMultiple = 1.0f;
    float scaleHeightValue = 1.0f;
    engine::Handle<engine::Text> userCoinShow;
    bool canSeeChampionesRank = false;
    engine::Handle<engine::SceneObject> championesRankGo;
    engine::Handle<engine::Text> championesRankShow;
    engine::Handle<engine::SceneObject> championesUpperGo;
    engine::Handle<AnimationCall> championesUpperAnimator;
    engine::Handle<engine::SceneObject> championesDownerGo;
    engine::Handle<AnimationCall> championesDownerAnimator;
    std::unique_ptr<GameBaseBtn> upBtn = std::make_unique<GameBaseBtn>();
    std::unique_ptr<GameBaseBtn> moneyBlockBtn = std::make_unique<GameBaseBtn>();
    std::unique_ptr<GameBaseBtn> adBlockBtn = std::make_unique<GameBaseBtn>();
    std::int32_t moneyBlockCost = 0;
};

}  // namespace game

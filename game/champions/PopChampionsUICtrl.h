#pragma once
// The leaderboard panel opened from the HUD's rank badge: two blocks of three rows, the three best
// players of the champions leaderboard ("Item_0".."Item_2") and the three rows around the player
// ("ItemRound_0".."ItemRound_2"). The rows come ready-made from ChampionsRankDataManager; the panel
// lays them out when it opens and does not change them while it stays open. The player's own row
// carries the "Self" mark and reads "You". Each row has the children "Self", "Rank", "Title" and
// "Money"; the panel also expects "CloseBtn".

#include <string>
#include <vector>

#include "engine/scene/Handle.h"
#include "game/services/PlayFabSDK.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class PopChampionsUICtrl {
public:
    class PopChampionsItem {
    public:
        engine::Handle<engine::SceneObject> itemGo;
        engine::Handle<engine::SceneObject> selfGo;
        engine::Handle<engine::Text> rankShow;
        engine::Handle<engine::Text> userNameShow;
        engine::Handle<engine::Text> userMoneyShow;
        float nameFontSize = 0;  // the name's size from the scene data; long names are set smaller
        float nameWidth = 0;

        void InitUI(engine::SceneObject* row);
        void SetData(const DeraZezuDOR::PlayerLeaderboardEntry& entry);
        void Visible(bool visible);
    };

    static PopChampionsUICtrl& Instance();
    PopChampionsUICtrl() = default;
    PopChampionsUICtrl(const PopChampionsUICtrl&) = delete;
    PopChampionsUICtrl& operator=(const PopChampionsUICtrl&) = delete;

    engine::Handle<engine::SceneObject> thisUIGo;
    static constexpr int ForwardCount = 3;
    static constexpr const char* ForwardBaseName = "Item_";
    std::vector<PopChampionsItem> rankForwardItems;
    static constexpr int RoundSelfCount = 3;
    static constexpr const char* RoundSelfBaseName = "ItemRound_";
    std::vector<PopChampionsItem> rankRoundSelfItems;

    // Once per game-scene start; the panel ends hidden.
    void InitUI(engine::SceneObject* panel);
    void InitItems(int count, const char* baseName, engine::SceneObject* parent,
                   std::vector<PopChampionsItem>& targetList);
    // Closes the action gate and shows the rows as they are now.
    void Show();
    void Hide();
    // Plays the click, opens the action gate (whatever it was before the panel opened) and hides.
    void ClickClose();
    void SetData();

    static constexpr const char* SelfTitle = "You";

private:
    void Forget();
};

}  // namespace game

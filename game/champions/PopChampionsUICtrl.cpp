/*
 * Fills and toggles the leaderboard panel. InitUI finds the row objects by name at scene start and
 * keeps handles to them in two lists. Show then pulls the current rows from
 * ChampionsRankDataManager through SetData, which copies each entry into the item of the same
 * index. InitUI has to run before Show, because SetData only walks the items that InitUI
 * collected.
 */
#include "game/champions/PopChampionsUICtrl.h"

#include <algorithm>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/champions/ChampionsRankDataManager.h"
#include "game/core/GameZone.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/NumberExpand.h"
#include "game/ui/DialogCloser.h"
#include "game/ui/SoundManager.h"

namespace game {

namespace {

// Null when the child or its Text component is missing; SetData tests each handle before writing,
// so such a row just lacks that field.
engine::Text* TextOf(std::string_view name, engine::SceneObject* row) {
    engine::SceneObject* obj = GameUtils::GetChild(name, row);
    return obj ? obj->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

// ---- one row ----

void PopChampionsUICtrl::PopChampionsItem::InitUI(engine::SceneObject* row) {
    itemGo = row;
    selfGo = GameUtils::GetChild("Self", row);
    rankShow = TextOf("Rank", row);
    userNameShow = TextOf("Title", row);
    userMoneyShow = TextOf("Money", row);
    if (userNameShow) {
        // The size is read before SetData first changes it, as it is the base for every later fit.
        // Without a RectTransform nameWidth stays 0, which turns the fitting off.
        nameFontSize = userNameShow->fontSize;
        if (auto* rect = userNameShow->Owner()->GetComponent<engine::RectTransform>())
            nameWidth = rect->Size().x;
    }
}

void PopChampionsUICtrl::PopChampionsItem::SetData(const DeraZezuDOR::PlayerLeaderboardEntry& entry) {
    const bool self = DeraZezuDOR::PlayFabSDK::GetInstance().IsSelf(entry.PlayFabId);
    GameUtils::SetActive(selfGo, self);
    // Position counts from 0, so the leader's 0 is shown as "1".
    if (rankShow) rankShow->text = std::to_string(entry.Position + 1);
    if (userNameShow) {
        userNameShow->text = self ? std::string(SelfTitle) : entry.DisplayName;
        // A display name may be 25 characters long: one that would run into the value is set
        // smaller (a glyph is about 0.56 of the font size wide), down to 60 % of the usual size.
        const float glyphs = static_cast<float>(userNameShow->text.size());
        // Starts from the stored size, not the current one, so a row that held a long name returns
        // to full size for a short one. With size 20 and width 200, 25 characters need 25 * 0.56 *
        // 20 = 280, so the size becomes 200 / 14, about 14.3, above the floor of 12.
        float size = nameFontSize;
        if (nameWidth > 0 && glyphs * 0.56f * size > nameWidth)
            size = std::max(nameFontSize * 0.6f, nameWidth / (glyphs * 0.56f));
        userNameShow->fontSize = size;
    }
    if (userMoneyShow) userMoneyShow->text = NumberExpand::ToStandardString(entry.StatValue, false);
}

void PopChampionsUICtrl::PopChampionsItem::Visible(bool visible) {
    GameUtils::SetActive(itemGo, visible);
}

// ---- the panel ----

PopChampionsUICtrl& PopChampionsUICtrl::Instance() {
    return engine::Runtime::Current().Get<PopChampionsUICtrl>();
}

void PopChampionsUICtrl::Forget() {
    thisUIGo = nullptr;
    rankForwardItems.clear();
    rankRoundSelfItems.clear();
}

void PopChampionsUICtrl::InitUI(engine::SceneObject* panel) {
    // InitItems appends, so without this a second scene start would leave the earlier scene's rows
    // at the front of both lists.
    Forget();
    thisUIGo = panel;
    engine::SceneObject* close = GameUtils::GetChild("CloseBtn", panel);
    if (close)
        if (auto* button = close->GetComponent<engine::Button>())
            button->onClick.AddListener([this] { ClickClose(); });
    DialogCloser::Instance().Register(panel, close);
    InitItems(ForwardCount, ForwardBaseName, panel, rankForwardItems);
    InitItems(RoundSelfCount, RoundSelfBaseName, panel, rankRoundSelfItems);
    Hide();
}

void PopChampionsUICtrl::InitItems(int count, const char* baseName, engine::SceneObject* parent,
                                   std::vector<PopChampionsItem>& targetList) {
    for (int i = 0; i < count; ++i) {
        PopChampionsItem item;
        // The number in the child's name equals the item's list index, which SetData relies on to
        // match entries to rows.
        item.InitUI(GameUtils::GetChild(std::string(baseName) + std::to_string(i), parent));
        targetList.push_back(item);
    }
}

void PopChampionsUICtrl::Show() {
    GameZone::SetCanAction(false);
    // Filled before the panel is activated, so it opens with current rows.
    SetData();
    GameUtils::SetActive(thisUIGo, true);
}

// Leaves the action gate as it is; closing an open panel has to go through ClickClose, or the gate
// Show closed stays closed.
void PopChampionsUICtrl::Hide() {
    GameUtils::SetActive(thisUIGo, false);
}

void PopChampionsUICtrl::ClickClose() {
    SoundManager::GetInstance().PlayUIBtnClick();
    GameZone::SetCanAction(true);
    Hide();
}

void PopChampionsUICtrl::SetData() {
    ChampionsRankDataManager& data = ChampionsRankDataManager::Instance();
    const ChampionsRankDataManager::EntryList& forward = data.GetForwardRankShowData();
    for (std::size_t i = 0; i < rankForwardItems.size(); ++i) {
        // An empty PlayFabId marks a place with no player, so its row is hidden.
        if (i < forward.size() && !forward[i].PlayFabId.empty()) {
            rankForwardItems[i].Visible(true);
            rankForwardItems[i].SetData(forward[i]);
        } else {
            rankForwardItems[i].Visible(false);
        }
    }
    const ChampionsRankDataManager::EntryList& around = data.GetAroundRankShowData();
    for (std::size_t j = 0; j < around.size() && j < rankRoundSelfItems.size(); ++j) {
        if (around[j].PlayFabId.empty()) {
            rankRoundSelfItems[j].Visible(false);
        } else {
            rankRoundSelfItems[j].Visible(true);
            rankRoundSelfItems[j].SetData(around[j]);
        }
    }
}

}  // namespace game

/*
 * Shows the player's totals and keeps the time played running while the dialog is open. Show fills
 * all rows through Refresh, activates the dialog and registers Tick with the scheduler; Hide
 * undoes both. After that only the time row changes, and shownSecond_ remembers the second last
 * written so that Tick can skip needless updates.
 */
#include "game/ui/PopStatisticsUICtrl.h"

#include <climits>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/core/PlayerStatistics.h"
#include "game/core/UserInfo.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/NumberExpand.h"
#include "game/ui/DialogCloser.h"
#include "game/ui/SoundManager.h"
#include "game/ui/UiHelpers.h"

namespace game {

PopStatisticsUICtrl& PopStatisticsUICtrl::Instance() {
    return engine::Runtime::Current().Get<PopStatisticsUICtrl>();
}

void PopStatisticsUICtrl::InitUI(engine::SceneObject* dialog) {
    dialog_ = dialog;
    total_ = TextAt("Rows/Total/Value", dialog);
    time_ = TextAt("Rows/Time/Value", dialog);
    highest_ = TextAt("Rows/Highest/Value", dialog);
    merged_ = TextAt("Rows/Merged/Value", dialog);
    videos_ = TextAt("Rows/Videos/Value", dialog);
    offline_ = TextAt("Rows/Offline/Value", dialog);
    engine::SceneObject* close = GameUtils::GetChild("CloseBtn", dialog);
    OnClick(close, [this] { ClickClose(); });
    DialogCloser::Instance().Register(dialog, close);
    Hide();
}

// A negative, infinite or NaN amount is shown as zero.
std::string PopStatisticsUICtrl::AmountText(double coins) {
    if (!std::isfinite(coins) || coins < 0) coins = 0;
    return "$" + NumberExpand::ToStandardString(static_cast<float>(coins), false, false);
}

// Fractions are dropped, so 59.9 counts as 59. Values from INT_MAX up are capped before the cast,
// which would be undefined for a number such as 3,000,000,000.
std::string PopStatisticsUICtrl::TimeText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    return NumberExpand::ToTime(seconds >= INT_MAX ? INT_MAX : static_cast<int>(seconds));
}

void PopStatisticsUICtrl::Refresh() {
    UserInfo& user = UserInfo::GetInstance();
    PlayerStatistics& stats = PlayerStatistics::Instance();
    if (total_) total_->text = AmountText(user.TotalCoin());
    // Noted here so that the first Tick does not write the same second again.
    shownSecond_ = static_cast<long long>(stats.TimePlayed());
    if (time_) time_->text = TimeText(stats.TimePlayed());
    if (highest_) highest_->text = std::to_string(user.UserMergeMax());
    if (merged_) merged_->text = std::to_string(stats.BlocksMerged());
    if (videos_) videos_->text = std::to_string(stats.VideosWatched());
    if (offline_) offline_->text = AmountText(stats.OfflineEarned());
}

void PopStatisticsUICtrl::Show() {
    // Filled before the dialog is activated, so it never opens on old values.
    Refresh();
    GameUtils::SetActive(dialog_, true);
    if (CoroutineUtils* scheduler = CoroutineUtils::Instance())
        scheduler->registLoop(LoopAction::Bind<&PopStatisticsUICtrl::Tick>(this));
}

// Removal binds the same method and object as Show did, which is how the scheduler is told which
// loop to drop; keep the two in step.
void PopStatisticsUICtrl::Hide() {
    GameUtils::SetActive(dialog_, false);
    if (CoroutineUtils* scheduler = CoroutineUtils::Instance())
        scheduler->removeLoop(LoopAction::Bind<&PopStatisticsUICtrl::Tick>(this));
}

void PopStatisticsUICtrl::Tick() {
    // If the dialog was deactivated or destroyed without Hide, the next Tick calls it to take
    // itself off the scheduler.
    if (!IsShowing()) {
        Hide();
        return;
    }
    const double played = PlayerStatistics::Instance().TimePlayed();
    // Compares whole seconds: at 61.2 and 61.9 the text is the same, so it is left alone until 62.
    if (static_cast<long long>(played) == shownSecond_) return;
    shownSecond_ = static_cast<long long>(played);
    if (time_) time_->text = TimeText(played);
}

bool PopStatisticsUICtrl::IsShowing() const {
    return dialog_ && dialog_->ActiveSelf();
}

void PopStatisticsUICtrl::ClickClose() {
    SoundManager::GetInstance().PlayUIBtnClick();
    Hide();
}

}  // namespace game

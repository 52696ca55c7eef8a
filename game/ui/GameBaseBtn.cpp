/*
 * Runs one button that swaps between two child faces. Init finds the faces and their highlights
 * and subscribes to the click, leaving isEnable at -1, which stands for "not written yet".
 * SetEnable then shows one face and, through UpdateUsingUI, selects the highlight that Click will
 * light, so usingClickGo has no target until the first SetEnable. Click lights that highlight,
 * schedules HideClickGo and calls the owner's handler last.
 */
#include "game/ui/GameBaseBtn.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameZone.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/foundation/GameUtils.h"
#include "game/ui/SoundManager.h"

namespace game {

engine::Text* GameBaseBtn::TitleText() const {
    return btnTitle;
}

void GameBaseBtn::Init(engine::SceneObject* btnObj) {
    targetGo = btnObj;
    targetTrans = btnObj;
    if (!btnObj) return;
    if (auto* button = btnObj->GetComponent<engine::Button>())
        button->onClick.AddListener([this] { Click(); });
    normalGo = GameUtils::GetChild("Normal", btnObj);
    normalClickGo = GameUtils::GetChild("click", normalGo);
    disableGo = GameUtils::GetChild("Disable", btnObj);
    disableClickGo = GameUtils::GetChild("click", disableGo);
    btnTitle = GameUtils::GetChild<engine::Text>("Title", btnObj);
    GameUtils::SetActive(normalClickGo, false);
    GameUtils::SetActive(disableClickGo, false);
    isEnable = -1;
}

void GameBaseBtn::SetEnable(bool value) {
    // The -1 lets the first write through even when it is false; after that, writing the current
    // state again stops here.
    if (isEnable != -1 && (isEnable == 1) == value) return;
    isEnable = value ? 1 : 0;
    UpdateUsingUI();
}

void GameBaseBtn::SetTitle(std::string_view title) {
    if (btnTitle) btnTitle->text.assign(title);
}

engine::Vector2 GameBaseBtn::LocalPosition() const {
    if (!targetTrans) return {0, 0};
    engine::Vector3 p = targetTrans->LocalPosition();
    return {p.x, p.y};
}

void GameBaseBtn::SetWidthScale(float scale, AdaptAlignment alignmentType) {
    if (!targetTrans) return;
    auto* rect = targetTrans->GetComponent<engine::RectTransform>();
    if (!rect) return;
    const float w = rect->Size().x;
    rect->SetWidth(w * scale);
    // Width 200 with scale 1.1 gives d = 20: Left adds 20 to x and Right subtracts 40. A scale
    // below 1 makes d negative and reverses both moves.
    const float d = w * scale - w;
    engine::Vector3 p = targetTrans->LocalPosition();
    switch (alignmentType) {
        case AdaptAlignment::Left:
            p.x += d;
            break;
        case AdaptAlignment::Right:
            // Twice the growth, as the tool row's layout was tuned for.
            p.x -= 2 * d;
            break;
        case AdaptAlignment::None:
        case AdaptAlignment::Middle:
            return;
    }
    targetTrans->SetLocalPosition(p);
}

void GameBaseBtn::Click() {
    SoundManager::GetInstance().PlayUIBtnClick();
    if (!GameZone::CanAction()) return;
    GameUtils::SetActive(usingClickGo, true);
    if (CoroutineUtils* scheduler = CoroutineUtils::Instance())
        scheduler->DelayFrame(ClickShowFrames, [this] { HideClickGo(); });
    // An empty std::function throws when called, so a button without an owner's handler is skipped
    // here.
    if (ClickCall) ClickCall();
}

void GameBaseBtn::HideClickGo() {
    // Both, in case the face changed while the highlight was up.
    GameUtils::SetActive(normalClickGo, false);
    GameUtils::SetActive(disableClickGo, false);
}

void GameBaseBtn::UpdateUsingUI() {
    // An unwritten state (-1) counts as disabled.
    const bool enabled = isEnable == 1;
    GameUtils::SetActive(normalGo, enabled);
    GameUtils::SetActive(disableGo, !enabled);
    usingClickGo = enabled ? normalClickGo : disableClickGo;
}

}  // namespace game

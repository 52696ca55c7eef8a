#pragma once
// Presents the offer a new merge record makes: a block of half the record's value, with its
// picture, for a rewarded video. The player watches a video and gets the block in a waiting slot,
// or declines, and the offer stays on the board's stand where it can still be claimed. The offer
// itself lives in the player state (MergeAdBlockValue), not here.
//
// Expected below the dialog:
//   BlockIcons   one picture per offered value, each named with the value between its first and
//                second underscore ("Block_32"); the set of pictures decides which offers open it
//   OKBtn        the video button, with video marks AdIcon and LoadingIcon
//   CancelBtn    the decline button

#include <cstdint>
#include <map>
#include <string_view>

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class PopAdMaxBlocksUICtrl {
public:
    static constexpr float CancelBtnDelay = 2.0f;

    static PopAdMaxBlocksUICtrl& Instance();
    PopAdMaxBlocksUICtrl() = default;
    PopAdMaxBlocksUICtrl(const PopAdMaxBlocksUICtrl&) = delete;
    PopAdMaxBlocksUICtrl& operator=(const PopAdMaxBlocksUICtrl&) = delete;

    // Once, by the screen manager.
    void InitUI(engine::SceneObject* dialog);
    // Right after the board stored a new offer. Without a picture for it the dialog stays shut.
    void Show();
    // Shows the offered value's picture only; false when there is none.
    bool SetBlockShow();
    void Hide();
    void ShowCancelBtn();
    void ClickOK();
    void ClickCancel();

    // The value a picture's name stands for: the part between the first and second underscore as
    // a decimal number; false when it has none.
    static bool ValueOfName(std::string_view name, std::int32_t& value);

    engine::Handle<engine::SceneObject> popThisGo;
    std::map<std::int32_t, engine::Handle<engine::SceneObject>> blocksDic;
    engine::Handle<engine::SceneObject> cancelBtnGo;

private:
    void Forget();
};

}  // namespace game

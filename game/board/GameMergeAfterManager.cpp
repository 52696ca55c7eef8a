/*
 * Turns a merge into a stored offer and later shows that offer. OnMergeCheck runs the one-shot
 * callback, then saves a new record and half its value in UserInfo before opening the dialog.
 * CheckGameShowAdMax reads the stored value back, with -1 meaning no offer, and updates the
 * overlay mark and the board.
 */
#include "game/board/GameMergeAfterManager.h"

#include <utility>

#include "engine/core/Runtime.h"
#include "game/board/BoardHooks.h"
#include "game/board/GameModelManager.h"
#include "game/core/UserInfo.h"

namespace game {

GameMergeAfterManager& GameMergeAfterManager::Instance() {
    return engine::Runtime::Current().Get<GameMergeAfterManager>();
}

void GameMergeAfterManager::OnMergeCheck(int nowMergeValue) {
    if (OnMergeBlockCall) {
        // Taken out first: the call may set the next one-shot, which must survive.
        std::function<void()> call = std::move(OnMergeBlockCall);
        OnMergeBlockCall = nullptr;
        call();
    }
    if (nowMergeValue < Merge_Start) return;
    UserInfo& user = UserInfo::GetInstance();
    // Equalling the record is not enough: with a record of 8, another 8 stops here, while 16 goes
    // on and offers 8.
    if (user.UserMergeMax() >= nowMergeValue) return;
    user.SetUserMergeMax(nowMergeValue);
    int half = nowMergeValue / 2;
    if (half != user.MergeAdBlockValue()) user.SetMergeAdBlockValue(half);
    BoardHooks::Get().ShowAdMaxBlocksDialog();
}

void GameMergeAfterManager::CheckGameShowAdMax() {
    int v = UserInfo::GetInstance().MergeAdBlockValue();
    BoardHooks::Get().SetAdMaxBlockMark(v != -1);
    GameModelManager& board = GameModelManager::Instance();
    if (v == -1)
        board.AdMaxBlockCtrl().Hide();
    else
        board.SetAdMaxBlock(v);
}

}  // namespace game

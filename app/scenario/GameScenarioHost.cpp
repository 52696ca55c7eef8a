/*
 * Connects a scenario script to the running game: it turns the places a script names into screen
 * points and passes its other requests to game and SDK singletons or to the backend switch.
 * World-based targets end in WorldToScreen, which projects through the main camera, while UI
 * targets use the UI system's own conversion. No position is cached, so a target is worked out
 * from the scene as it stands at the moment of the call. Failures come back as false with the
 * reason in why.
 */
#include "app/scenario/GameScenarioHost.h"

#include "engine/physics/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/board/GameModelManager.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"
#include "game/play/RobotFingerManager.h"
#include "game/ui/MainUICtrl.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/firebase/FirebaseMessaging.h"

namespace quorbital {

// Needs a main camera and a point in front of it; on failure screen keeps its old value.
bool GameScenarioHost::WorldToScreen(engine::Vector3 world, engine::Vector2& screen, std::string& why) const {
    engine::Camera* camera = runtime_.GetPhysics().MainCamera();
    if (!camera) {
        why = "the scene has no camera";
        return false;
    }
    engine::Vector3 s = camera->WorldToScreenPoint(world);
    // A point level with or behind the camera has no usable screen position, so x and y are
    // ignored then.
    if (s.z <= 0) {
        why = "the target is behind the camera";
        return false;
    }
    screen = {s.x, s.y};
    return true;
}

bool GameScenarioHost::ResolveTarget(const Target& t, engine::Vector2& screen, std::string& why) {
    game::GameModelManager& model = game::GameModelManager::Instance();
    switch (t.kind) {
        case Target::Kind::Screen:
            screen = {t.x, t.y};
            return true;
        case Target::Kind::Cell: {
            // The parser only makes sure that cell numbers are whole, so the range is tested here,
            // before CellPosition sees them: cell 6 7 passes, cell 7 0 stops.
            if (t.x < 0 || t.x >= game::GameZone::MAP_MAX_SINGLE_LINE_COUNT || t.y < 0 ||
                t.y >= game::GameZone::MAP_MAX_LINE) {
                why = "cell " + std::to_string(static_cast<int>(t.x)) + " " +
                      std::to_string(static_cast<int>(t.y)) + " is outside the board (columns 0-6, rows 0-7)";
                return false;
            }
            if (!model.BoardObject()) {
                why = "the board is not set up";
                return false;
            }
            // CellPosition gives a point in the board's own space; TransformPoint applies the
            // board's current placement to it before the projection.
            engine::Vector3 local = model.CellPosition({t.x, t.y});
            return WorldToScreen(model.BoardObject()->TransformPoint(local), screen, why);
        }
        case Target::Kind::Slot: {
            engine::SceneObject* slots = model.WaitingSlotsObject();
            // A missing slots object and a missing child end in the same message, because slots is
            // tested before Child is called.
            engine::SceneObject* slot = slots ? slots->Child(static_cast<int>(t.x)) : nullptr;
            if (!slot) {
                why = "waiting slot " + std::to_string(static_cast<int>(t.x)) + " does not exist";
                return false;
            }
            return WorldToScreen(slot->Position(), screen, why);
        }
        case Target::Kind::Object: {
            engine::SceneObject* o = runtime_.GetWorld().Find(t.path);
            if (!o) {
                why = "no object " + t.path;
                return false;
            }
            return WorldToScreen(o->Position(), screen, why);
        }
        case Target::Kind::Ui: {
            // Paths start below the screen canvas (the HUD and dialogs); the game canvas comes last.
            engine::SceneObject* found = nullptr;
            engine::SceneObject* gameCanvas = nullptr;
            // The first match outside GameCanvas wins, whatever order the roots come in, so a HUD
            // or dialog object takes precedence over one with the same path in the game canvas.
            for (engine::SceneObject* root : runtime_.GetWorld().Roots()) {
                if (!root->GetComponent<engine::Canvas>()) continue;
                if (root->Name() == "GameCanvas") {
                    gameCanvas = root;
                    continue;
                }
                if ((found = root->Find(t.path))) break;
            }
            if (!found && gameCanvas) found = gameCanvas->Find(t.path);
            if (!found) {
                why = "no UI object " + t.path;
                return false;
            }
            // This test follows the search: a hidden first match fails the command, and no other
            // canvas is tried for a visible one.
            if (!found->ActiveInHierarchy()) {
                why = "UI object " + t.path + " is hidden";
                return false;
            }
            engine::Vector2 centre = engine::UiSystem::LocalToScreen(*found, {0, 0});
            // The local origin need not be the middle of the element, so the centre comes from its
            // rectangle: x = 0 with width 100 gives 50, x = -50 gives 0. An object without a
            // RectTransform keeps its origin.
            if (auto* rect = found->GetComponent<engine::RectTransform>()) {
                engine::Rect r = rect->LocalRect();
                centre = engine::UiSystem::LocalToScreen(*found, {r.x + r.width / 2, r.y + r.height / 2});
            }
            screen = centre;
            return true;
        }
    }
    why = "unknown target";
    return false;
}

// The verbs have to match KnownCallVerbs: a new one needs a branch here and an entry there, or the
// parser refuses it.
bool GameScenarioHost::Call(const std::string& verb, std::string& why) {
    // The same handlers as the HUD's buttons.
    if (verb == "buy-block") {
        game::MainUICtrl::Instance().MoneyBlockBtnClick();
        return true;
    }
    if (verb == "robot-finger") {
        game::RobotFingerManager::Instance().RobotFingerRewarded();
        return true;
    }
    why = "unknown call";
    return false;
}

bool GameScenarioHost::Ad(const std::string& word, std::string& why) {
    // The answers of the simulated ad network for the rewarded videos that follow.
    sdk::AdNetwork& network = sdk::AdNetwork::Instance();
    // In a window the answers replace the on-screen ads, so the script is not stopped behind one.
    network.UseScriptedPresenter();
    // The two fill answers arrive as one string with a single blank, the way the parser joins
    // them.
    if (word == "reward")
        network.SetNextRewardAnswer(sdk::RewardAnswer::Granted);
    else if (word == "skip")
        network.SetNextRewardAnswer(sdk::RewardAnswer::ClosedEarly);
    else if (word == "none")
        network.SetNextRewardAnswer(sdk::RewardAnswer::NoVideo);
    else if (word == "fill on" || word == "fill off")
        network.SetFill(word == "fill on");
    else {
        why = "unknown answer";
        return false;
    }
    return true;
}

bool GameScenarioHost::Push(const std::string& text, std::string& why) {
    // The push service's side: a renewed token, or a message, reaching the game at the next frame.
    sdk::FirebaseMessaging& messaging = sdk::FirebaseMessaging::Instance();
    if (text == "token") {
        messaging.RenewToken();
        return true;
    }
    // FromTitleBody may return nothing; testing that first means Deliver is reached only with a
    // parsed message.
    std::optional<sdk::FirebaseMessage> message = sdk::FirebaseMessaging::FromTitleBody(text);
    if (!message) {
        why = "a message needs TITLE|BODY";
        return false;
    }
    messaging.Deliver(std::move(*message));
    return true;
}

bool GameScenarioHost::Backend(const std::string& word, std::string& why) {
    // The switch is optional, and calling an empty std::function would throw.
    if (!backend_) {
        why = "this run has no backend server of its own";
        return false;
    }
    // Everything other than up means down, which relies on the parser letting just those two words
    // through.
    return backend_(word == "up", why);
}

}  // namespace quorbital

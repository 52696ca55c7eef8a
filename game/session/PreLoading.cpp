/*
 * Drives the boot scene's loading bar and decides when the loaded game scene may open.
 * StartProcess begins the load with activation held back, Update moves the bar towards the target
 * set by the launcher, and GoGameScene releases the scene once bar and load are both far enough.
 * Separately, Start writes the creation records on a player's first launch and then compares today
 * with the stored day keys, in that order, because the second step reads what the first one
 * writes.
 */
#include "game/session/PreLoading.h"

#include <cstdlib>

#include "engine/core/Runtime.h"
#include "engine/core/WallClock.h"
#include "engine/resources/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/SDKManager.h"
#include "game/core/KeysHelper.h"
#include "game/foundation/GameUtils.h"
#include "game/services/MorvoEventCall.h"
#include "game/services/PlayFabSDK.h"
#include "sdk/playfab/PlayFabClient.h"

namespace game {

namespace {

struct PreLoadingSlot {
    PreLoading* instance = nullptr;
};

// One early-return check: the key holding the day it falls on, the event to send, and the flag
// that remembers it was sent.
struct Retention {
    std::string_view dayKey;
    std::string_view event;
    std::string_view guard;
};

constexpr Retention kRetention[] = {
    {KeysHelper::PLAYER_CREATE_TIME_TWO, "app_open_2", KeysHelper::PLAYER_CREATE_TIME_TWO_LOG},
    {KeysHelper::PLAYER_CREATE_TIME_THREE, "app_open_3", KeysHelper::PLAYER_CREATE_TIME_THREE_LOG},
    {KeysHelper::PLAYER_CREATE_TIME_SEVEN, "app_open_7", KeysHelper::PLAYER_CREATE_TIME_SEVEN_LOG},
};

// The offset is asked for the same instant it is added to, so a daylight saving change is
// respected. At 23:30 UTC with an offset of 7200 seconds the result is the next day, 01:30 local
// time.
engine::CivilDate LocalToday() {
    engine::WallClock& clock = engine::WallClock::Current();
    const std::int64_t utcSeconds = clock.NowUtcMilliseconds() / 1000;
    return engine::CivilFromSeconds(utcSeconds + clock.LocalOffsetSeconds(utcSeconds));
}

}  // namespace

PreLoading* PreLoading::Instance() {
    PreLoadingSlot* slot = engine::Runtime::Current().Find<PreLoadingSlot>();
    return slot ? slot->instance : nullptr;
}

void PreLoading::OnCreate() {
    GetRuntime().Get<PreLoadingSlot>().instance = this;
    // Each of these lookups may find nothing; later code tests the pointers, so a scene without
    // one of the objects still loads.
    process = GameUtils::GetChild<engine::Image>("Bar/process", Owner());
    if (engine::SceneObject* logo = Owner()->Find("PUSH_Logo"))
        PUSH_Logo = logo->GetComponent<engine::Image>();
    if (engine::SceneObject* img = Owner()->Find("PUSH_LivingImg"))
        PUSH_LivingImg = img->GetComponent<engine::Image>();
    networkTip = Owner()->Find("NetworkTip");
    if (networkTip) {
        if (auto* text = networkTip->GetComponent<engine::Text>()) text->text = NetworkLineText;
        networkTip->SetActive(false);
    }
}

void PreLoading::OnDestroy() {
    PreLoadingSlot& slot = GetRuntime().Get<PreLoadingSlot>();
    if (slot.instance == this) slot.instance = nullptr;
}

void PreLoading::Start() {
    if (process) process->SetFillAmount(0);
    SetCreateTime();
    LoginLogCheck();
}

void PreLoading::Update() {
    if (networkTip) {
        const DeraZezuDOR::PlayFabSDK& backend = DeraZezuDOR::PlayFabSDK::GetInstance();
        // Failing again and again, or held back by the server's 429 until its Retry-After passes.
        const bool waiting =
            !backend.isLogined && (backend.LoginFailuresInARow() >= NetworkLineAfterFailures ||
                                   sdk::PlayFabClient::Instance().Held() > 0);
        // SetActive is called only when the state changes, not every frame.
        if (networkTip->ActiveSelf() != waiting) networkTip->SetActive(waiting);
    }
    if (!PROCESS_Enable) return;
    // The comparison includes equality, which gives the single step at target 0: 0 becomes 0.02
    // and then exceeds the target. With target 1 the bar takes about fifty more steps and stops
    // just above 1, so the test for 1 below is met in spite of rounding.
    if (nowProcess <= targetProcess) {
        nowProcess += onceAdd;
        if (process) process->SetFillAmount(nowProcess);
    }
    // Either side may finish last. The call can repeat on later frames until the scene changes,
    // which does no harm because it only sets a flag.
    if (nowProcess >= 1 && asyncResult && asyncResult->Progress() >= 0.9f) GoGameScene();
}

void PreLoading::StartProcess() {
    asyncResult = GetRuntime().Scenes().LoadSceneAsync(GameSceneName);
    // Set right after the load is requested, so the scene cannot open before the bar is full.
    asyncResult->allowSceneActivation = false;
    PROCESS_Enable = true;
}

void PreLoading::GoGameScene() {
    if (asyncResult) asyncResult->allowSceneActivation = true;
}

// Converts the date to a day count, adds, and converts back, so month and year ends need no
// special care: 30 December plus 6 days gives 5 January of the next year.
std::string PreLoading::DayKeyAfter(int year, int month, int day, int days) {
    const engine::CivilDate date = engine::CivilFromDays(engine::DaysFromCivil({year, month, day}) + days);
    return GameUtils::DayKey(date.year, date.month, date.day);
}

void PreLoading::SetCreateTime() {
    engine::PreferenceStore& store = GetRuntime().Store();
    // Read once and used for both times, so on a first launch the creation time and the login time
    // are equal.
    const std::int64_t now = GameUtils::NowTimeStamp_MillSeconds();
    DeraZezuDOR::MorvoEventCall& events = DeraZezuDOR::MorvoEventCall::Instance();
    // An existing creation time is only read, never rewritten, which keeps the day keys tied to
    // the first launch. It is stored as decimal text in milliseconds and parsed back here.
    if (store.HasKey(KeysHelper::PLAYER_CREATE_TIME)) {
        events.SetUserCreateTime(
            std::strtoll(store.GetString(KeysHelper::PLAYER_CREATE_TIME).c_str(), nullptr, 10));
    } else {
        events.SetUserCreateTime(now);
        store.SetString(KeysHelper::PLAYER_CREATE_TIME, std::to_string(now));
        store.SetFloat(KeysHelper::PLAYER_AD_REVENUE, 0);
        // The first launch counts as day one, so the second, third and seventh days lie 1, 2 and 6
        // days later. A first launch on 10 May stores 11, 12 and 16 May.
        const engine::CivilDate today = LocalToday();
        store.SetString(KeysHelper::PLAYER_CREATE_TIME_TWO,
                        DayKeyAfter(today.year, today.month, today.day, 1));
        store.SetString(KeysHelper::PLAYER_CREATE_TIME_THREE,
                        DayKeyAfter(today.year, today.month, today.day, 2));
        store.SetString(KeysHelper::PLAYER_CREATE_TIME_SEVEN,
                        DayKeyAfter(today.year, today.month, today.day, 6));
    }
    events.SetUserLoginTime(now);
}

void PreLoading::LoginLogCheck() {
    engine::PreferenceStore& store = GetRuntime().Store();
    const std::string today = GameUtils::GetNowDay();
    for (const Retention& r : kRetention) {
        // The match is exact: a launch on the fourth day, or a return after the seventh, sends
        // nothing.
        if (store.GetString(r.dayKey) != today) continue;
        // The flag limits the event to one per installation, however often the game is started
        // that day. The three days differ, so the search ends at the first match.
        if (store.GetInt(r.guard) == 0) {
            SDKManager::LogEvent(r.event);
            store.SetInt(r.guard, 1);
        }
        return;
    }
}

}  // namespace game

/*
 * Plays named sounds on objects below a stage object and applies the sound and vibration settings
 * held in the preference store. PlaySound caches the clip, takes a parked object or creates one,
 * and schedules a wait of the clip's length; Park then stops the object and keeps it for the next
 * play of that name. The pool is keyed by the sound's name, which is also the object's name, so
 * these objects must not be renamed.
 */
#include "game/ui/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/foundation/GameUtils.h"
#include "game/foundation/ResourcesUtils.h"
#include "game/ui/PhoneVibrationsManager.h"

namespace game {

SoundManager& SoundManager::GetInstance() {
    return engine::Runtime::Current().Get<SoundManager>();
}

void SoundManager::Register(engine::SceneObject* stageObj) {
    SetStage(stageObj);
    Init();
}

void SoundManager::SetStage(engine::SceneObject* stageObj) {
    stage = stageObj;
}

// A missing setting counts as 1, so both start enabled. SetSound is told not to save, while
// SetVibration writes its value back: a missing vibration setting is stored as 1 here.
void SoundManager::Init() {
    initialised_ = true;
    engine::PreferenceStore& store = engine::Runtime::Current().Store();
    SetSound(store.GetInt(KeysHelper::KEY_GameSound, 1) == 1, false);
    SetVibration(store.GetInt(KeysHelper::KEY_GameVibrate, 1) == 1);
}

void SoundManager::SetSound(bool enable, bool save) {
    GameZone::SetSoundEnable(enable);
    if (save) engine::Runtime::Current().Store().SetInt(KeysHelper::KEY_GameSound, enable ? 1 : 0);
}

void SoundManager::SetVibration(bool enable) {
    GameZone::SetVibrateEnable(enable);
    engine::Runtime::Current().Store().SetInt(KeysHelper::KEY_GameVibrate, enable ? 1 : 0);
}

void SoundManager::PlayUIBtnClick() {
    PlaySound(Sound_UIBtnClick);
}

void SoundManager::PlayBlockClick() {
    PlaySound(Sound_BlockClick);
}

void SoundManager::PlayVibration() {
    if (GameZone::VibrateEnable()) PhoneVibrationsManager::GetInstance().TriggerLightImpact();
}

// Without a live stage it makes a persistent one of its own and keeps it as the stage for later
// calls.
engine::SceneObject* SoundManager::Stage() {
    if (stage && !stage->IsDestroyed()) return stage;
    engine::SceneObject* own = GameUtils::Create("SoundStage");
    own->SetPersistent(true);
    SetStage(own);
    return stage;
}

void SoundManager::PlaySound(std::string_view name) {
    if (!GameZone::SoundEnable()) return;
    // A failed load is cached as null too, so the same name is not loaded again.
    auto it = list.find(name);
    if (it == list.end())
        it = list.emplace(std::string(name), ResourcesUtils::GetInstance().Load<AudioClip>(name)).first;
    // A clip that cannot be loaded would only make an object that plays nothing.
    const AudioClip* clip = it->second;
    if (!clip) return;

    engine::SceneObject* stage = Stage();
    engine::SceneObject* obj = nullptr;
    engine::AudioSource* source = nullptr;
    auto parked = parked_.find(name);
    // The entry must exist before the wait ends, because Park only files an object under a name
    // already listed.
    if (parked == parked_.end()) parked = parked_.emplace(std::string(name), 0).first;
    // A parked object may have gone with its stage.
    while (!parked->second.empty() && !source) {
        obj = parked->second.back();
        parked->second.pop_back();
        // Objects that are not under the current stage are dropped from the list instead of being
        // reused.
        source = obj && obj->Parent() == stage ? obj->GetComponent<engine::AudioSource>() : nullptr;
    }
    if (source) {
        obj->SetActive(true);
    } else {
        obj = GameUtils::Create(std::string(name), stage);
        source = obj->AddComponent<engine::AudioSource>();
        source->clip = clip->path;
        source->loop = false;
        source->volume = 1.0f;
    }
    source->Play();
    // The wait is held by the persistent scheduler's object, so it ends whatever happens to the stage.
    CoroutineUtils* scheduler = CoroutineUtils::Instance();
    if (!scheduler) scheduler = &CoroutineUtils::CreatePersistent(engine::Runtime::Current().GetWorld());
    // Until this wait ends the object is not in the pool, so a second play of the same sound uses
    // another object and the two can overlap.
    engine::Runtime::Current().Waits().WaitSeconds(
        scheduler->Owner(), clip->lengthSeconds,
        [played = engine::Handle<engine::SceneObject>(obj)] { GetInstance().Park(played); });
}

void SoundManager::Park(engine::SceneObject* obj) {
    if (!obj) return;
    if (auto* source = obj->GetComponent<engine::AudioSource>()) source->Stop();
    obj->SetActive(false);
    auto parked = parked_.find(obj->Name());
    if (parked != parked_.end()) parked->second.push_back(obj);
}

}  // namespace game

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

engine::SceneObject* SoundManager::Stage() {
    if (stage && !stage->IsDestroyed()) return stage;
    engine::SceneObject* own = GameUtils::Create("SoundStage");
    own->SetPersistent(true);
    SetStage(own);
    return stage;
}

void SoundManager::PlaySound(std::string_view name) {
    if (!GameZone::SoundEnable()) return;
    auto it = list.find(name);
    if (it == list.end())
        it = list.emplace(std::string(name), ResourcesUtils::GetInstance().Load<AudioClip>(name)).first;
    // A clip that cannot be loaded would only make an object that plays nothing.
    const AudioClip* clip = it->second;
    if (!clip) return;

    engine::SceneObject* obj = GameUtils::Create(std::string(name), Stage());
    auto* source = obj->AddComponent<engine::AudioSource>();
    source->clip = clip->path;
    source->loop = false;
    source->volume = 1.0f;
    source->Play();
    CoroutineUtils* scheduler = CoroutineUtils::Instance();
    if (!scheduler) scheduler = &CoroutineUtils::CreatePersistent(engine::Runtime::Current().GetWorld());
    scheduler->Delay(clip->lengthSeconds, [obj] { GameUtils::Destroy(obj); });
}

}  // namespace game

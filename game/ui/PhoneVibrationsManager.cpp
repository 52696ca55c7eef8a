/*
 * Forwards a prepare call and two strengths of impact to the current runtime's haptics interface,
 * which is looked up afresh on each call, so the object holds no state.
 */
#include "game/ui/PhoneVibrationsManager.h"

#include "engine/core/Runtime.h"

namespace game {

PhoneVibrationsManager& PhoneVibrationsManager::GetInstance() {
    return engine::Runtime::Current().Get<PhoneVibrationsManager>();
}

void PhoneVibrationsManager::Init() {
    engine::Runtime::Current().GetHaptics().Prepare();
}

void PhoneVibrationsManager::TriggerLightImpact() {
    engine::Runtime::Current().GetHaptics().LightImpact();
}

void PhoneVibrationsManager::TriggerMediumImpact() {
    engine::Runtime::Current().GetHaptics().MediumImpact();
}

}  // namespace game

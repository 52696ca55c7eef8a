#pragma once
// Short haptic impacts through the platform's haptics interface.

namespace game {

class PhoneVibrationsManager {
public:
    static PhoneVibrationsManager& GetInstance();

    // Readies the haptics interface; the launcher calls it once at start.
    void Init();
    void TriggerLightImpact();
    void TriggerMediumImpact();
};

}  // namespace game

/*
 * Declares the host that lets scenario scripts act on the real game, with the runtime borrowed and
 * the backend switch supplied by whoever creates it.
 */
#pragma once
// Targets, calls and ad answers of scenario scripts, resolved against the running game.

#include <functional>
#include <string>

#include "app/scenario/ScenarioPlayer.h"

namespace quorbital {

class GameScenarioHost final : public ScenarioHost {
public:
    using BackendSwitch = std::function<bool(bool up, std::string& why)>;

    // The runtime is kept as a reference and must outlive the host. Without a switch, backend
    // commands are refused with a reason.
    explicit GameScenarioHost(engine::Runtime& runtime, BackendSwitch backend = nullptr)
        : runtime_(runtime), backend_(std::move(backend)) {}
    bool ResolveTarget(const Target& target, engine::Vector2& screenPoint, std::string& why) override;
    bool Call(const std::string& verb, std::string& why) override;
    bool Ad(const std::string& word, std::string& why) override;
    bool Push(const std::string& text, std::string& why) override;
    bool Backend(const std::string& word, std::string& why) override;

private:
    bool WorldToScreen(engine::Vector3 world, engine::Vector2& screen, std::string& why) const;
    engine::Runtime& runtime_;
    BackendSwitch backend_;
};

}  // namespace quorbital

#pragma once
// A stand-in for the install-attribution service: once started it reports, one time, how this
// installation was acquired, as text. A desktop installation has no advertising campaign behind it,
// so the report says "organic" unless a test or a setting says otherwise. The report arrives at
// the frame's delivery point after the start, never inside it.

#include <functional>
#include <string>

namespace engine {
class Runtime;
}

namespace sdk {

class AttributionService {
public:
    using AttributionCall = std::function<void(const std::string& attribution)>;

    static constexpr const char* kOrganic = "organic";

    static AttributionService& Instance();
    AttributionService();
    explicit AttributionService(engine::Runtime& runtime);
    AttributionService(const AttributionService&) = delete;
    AttributionService& operator=(const AttributionService&) = delete;

    void SetAttribution(std::string text) { attribution_ = std::move(text); }
    // Starts the service once; the listener hears the attribution at the next delivery point.
    void Start(AttributionCall onAttribution);
    bool Started() const { return started_; }

private:
    void Poll();

    std::string attribution_ = kOrganic;
    AttributionCall listener_;
    bool started_ = false;
    bool due_ = false;
};

}  // namespace sdk

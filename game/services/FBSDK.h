#pragma once
// Facebook app events, as far as the analytics fan-out needs them today: started by the service
// facade, then every event kept as one JSON line with its "fb_description" parameter.

#include <string>
#include <string_view>
#include <vector>

namespace DeraZezuDOR {

class FBSDK {
public:
    static FBSDK& GetInstance();

    void Init() { started_ = true; }
    bool Started() const { return started_; }
    void LogAppEvent(std::string_view eventType, std::string_view content);

    const std::vector<std::string>& Lines() const { return lines_; }

private:
    bool started_ = false;
    std::vector<std::string> lines_;
};

}  // namespace DeraZezuDOR

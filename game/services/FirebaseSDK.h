#pragma once
// Firebase analytics, as far as the analytics fan-out needs it today: started by the service
// facade, then every event kept as one JSON line whose one parameter is named after the event.

#include <string>
#include <string_view>
#include <vector>

namespace DeraZezuDOR {

class FirebaseSDK {
public:
    static FirebaseSDK& GetInstance();

    void Init() { isInitSucceed = true; }
    bool IsInitialize() const { return isInitSucceed; }
    void LogEvent(std::string_view eventType, std::string_view parameterValue);

    const std::vector<std::string>& Lines() const { return lines_; }

private:
    bool isInitSucceed = false;
    std::vector<std::string> lines_;
};

}  // namespace DeraZezuDOR

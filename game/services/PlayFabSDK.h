#pragma once
// The game backend's wrapper, as far as the service facade needs it today: its start and the
// device login. Until the backend client lands, a login succeeds at once.

#include <functional>

namespace DeraZezuDOR {

class PlayFabSDK {
public:
    using Call = std::function<void()>;

    static PlayFabSDK& GetInstance();

    void Init() { started_ = true; }
    bool Started() const { return started_; }
    void LoginWithMobile(Call successCall, Call failCall);
    int LoginAttempts() const { return loginAttempts_; }

private:
    bool started_ = false;
    int loginAttempts_ = 0;
};

}  // namespace DeraZezuDOR

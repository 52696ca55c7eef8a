#pragma once
// Facebook app events and login. Events raised before the Facebook library has started are held
// back (HeldEvents) and delivered in order once it has; after that each event goes out at once,
// named after the event, with one parameter "fb_description" holding its content.

#include <functional>
#include <string>
#include <string_view>

#include "game/services/HeldEvents.h"

namespace sdk {
struct FacebookLoginResult;
}

namespace DeraZezuDOR {

class FBSDK {
public:
    using Call = std::function<void()>;
    using TokenCall = std::function<void(const std::string& accessToken)>;

    static constexpr std::string_view ParamDescription = "fb_description";
    static constexpr std::string_view ParamContentId = "fb_content_id";
    static constexpr std::string_view ParamContentType = "fb_content_type";
    static constexpr std::string_view ParamSuccess = "fb_success";

    static FBSDK& GetInstance();

    // Starts the library; OnFBInitComplete runs when it has.
    void Init();
    bool Started() const;
    // Throws nlohmann::json::exception on text that is not UTF-8, held or not (the fan-out's rule
    // then ends the event there).
    void LogAppEvent(std::string_view eventType, std::string_view content);
    void OnFBInitComplete();

    // Logs in with the read permissions "public_profile", "email", "user_friends" when the library
    // is initialised and nobody has logged in in this run.
    void FBLogin();
    void FBLogOut();
    void LoginCalllBack(const sdk::FacebookLoginResult& result);

    HeldEvents held;
    Call FBInitSuccess;
    TokenCall FBLoginSuccess;
    Call FBLoginFailed;
    bool HasLogin = false;
};

}  // namespace DeraZezuDOR

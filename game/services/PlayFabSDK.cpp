#include "game/services/PlayFabSDK.h"

#include "engine/core/Runtime.h"

namespace DeraZezuDOR {

PlayFabSDK& PlayFabSDK::GetInstance() {
    return engine::Runtime::Current().Get<PlayFabSDK>();
}

void PlayFabSDK::LoginWithMobile(Call successCall, Call /*failCall*/) {
    ++loginAttempts_;
    if (successCall) successCall();
}

}  // namespace DeraZezuDOR

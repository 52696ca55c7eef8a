#pragma once
// Sends the installation's login record to the maker's account-login server once the game knows
// all three of the push token, the install attribution and the backend account id, and again
// whenever one of them is set while all three are known. The record is enciphered; the answer is
// deciphered and dropped.

#include <string_view>

#include "game/services/MSGLoginBody.h"

namespace DeraZezuDOR {

class MorvoGameLogin {
public:
    static MorvoGameLogin& GetInstance();
    MorvoGameLogin();

    // A fresh record with the device's values.
    void Init();
    void SetPushToken(std::string_view token);
    void SetAppConversion(std::string_view attribution);
    void SetPlayFabId(std::string_view id);
    // Posts the record when push token, attribution and account id are all non-empty.
    void Check();
    void StartPost(std::string postData);

    MSGLoginBody loginBody;
};

}  // namespace DeraZezuDOR

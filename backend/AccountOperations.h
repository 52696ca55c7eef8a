#pragma once
// Logins and accounts: device and e-mail logins, registration, credentials, the account's
// profile fields, and the session tokens a login issues.
#include <cstdint>
#include <mutex>
#include <string>

#include "backend/ApiContext.h"
#include "backend/DataOperations.h"
#include "backend/StatisticOperations.h"

namespace backend {

class AccountOperations {
public:
    // A login can return the player's statistics and data with it, so it reads them through
    // their families.
    AccountOperations(ApiContext& context, StatisticOperations& statistics, DataOperations& data)
        : context_(context), statistics_(statistics), data_(data) {}

    ojson LoginWithAndroidDeviceID(ApiCall& c);
    ojson LoginWithEmailAddress(ApiCall& c);
    ojson RegisterPlayFabUser(ApiCall& c);
    ojson AddUsernamePassword(ApiCall& c);
    ojson GetAccountInfo(ApiCall& c);
    ojson UpdateUserTitleDisplayName(ApiCall& c);
    ojson UpdateAvatarUrl(ApiCall& c);
    ojson AddOrUpdateContactEmail(ApiCall& c);
    ojson SetProfileLanguage(ApiCall& c);

private:
    std::string NewToken(const std::string& owner);
    void CheckTitle(RequestFields& f);
    ojson StartSession(const AccountRecord& account, int64_t now);
    ojson LoginResult(const AccountRecord& account, bool newlyCreated, RequestFields& f);
    ojson InfoPayload(const std::string& playerId, const json& info);
    AccountRecord NewAccount(const std::string& origination);
    ojson AccountInfo(const AccountRecord& a, bool own);
    // A hash no password matches, at the cost of new hashes: an unknown e-mail address is checked
    // against it so that it costs what a known one does.
    const std::string& DummyHash();
    std::string HashNewPassword(const std::string& password);
    // Counts an account about to be made for this client address; throws once over the limit.
    void CountAccountCreation(const std::string& address);

    ApiContext& context_;
    StatisticOperations& statistics_;
    DataOperations& data_;
    std::once_flag dummyHashOnce_;
    std::string dummyHash_;
};

}  // namespace backend

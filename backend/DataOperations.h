#pragma once
// Title data, player data, virtual currency and player events.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "backend/ApiContext.h"

namespace backend {

class DataOperations {
public:
    explicit DataOperations(ApiContext& context) : context_(context) {}

    ojson GetTitleData(ApiCall& c);
    ojson UpdateUserData(ApiCall& c);
    ojson GetUserData(ApiCall& c);
    ojson AddUserVirtualCurrency(ApiCall& c) { return ModifyCurrency(c, +1); }
    ojson SubtractUserVirtualCurrency(ApiCall& c) { return ModifyCurrency(c, -1); }
    ojson WritePlayerEvent(ApiCall& c);

    // The title data; only the given keys when `keys` is not null.
    ojson TitleDataOf(const std::set<std::string>* keys);
    // A player's data as the API lists it, and its version in `version`.
    ojson UserDataOf(const std::string& playerId, bool publicOnly, const std::set<std::string>* keys,
                     uint32_t* version);

private:
    ojson ModifyCurrency(ApiCall& c, int sign);

    ApiContext& context_;
};

}  // namespace backend

/*
 * Offers fuzzing code one fixed table of request paths and its length, for picking a path by
 * index.
 */
#pragma once
// The paths the API fuzzers pick from: every endpoint, and a few that name none.

#include <cstddef>

namespace fuzzpaths {

// The last three are near misses: a bare prefix, the root, and an endpoint with an extra segment.
inline constexpr const char* kApiPaths[] = {
    "/Client/LoginWithAndroidDeviceID",
    "/Client/LoginWithEmailAddress",
    "/Client/RegisterPlayFabUser",
    "/Client/AddUsernamePassword",
    "/Client/UpdatePlayerStatistics",
    "/Client/GetPlayerStatistics",
    "/Client/GetLeaderboard",
    "/Client/GetLeaderboardAroundPlayer",
    "/Client/GetTitleData",
    "/Client/UpdateUserData",
    "/Client/GetUserData",
    "/Client/GetAccountInfo",
    "/Client/UpdateUserTitleDisplayName",
    "/Client/UpdateAvatarUrl",
    "/Client/AddOrUpdateContactEmail",
    "/Profile/SetProfileLanguage",
    "/Client/AddUserVirtualCurrency",
    "/Client/SubtractUserVirtualCurrency",
    "/Client/WritePlayerEvent",
    "/Client/",
    "/",
    "/Client/GetLeaderboard/x",
};
// Taken from the array itself, so it follows any added path.
inline constexpr std::size_t kApiPathCount = sizeof kApiPaths / sizeof kApiPaths[0];

}  // namespace fuzzpaths

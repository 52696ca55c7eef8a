#pragma once
// Every preference-store key of the game, in one place, so no two features ever share a key by
// accident and a renamed key is renamed everywhere.

#include <string_view>

namespace game {

struct KeysHelper {
    // The player record.
    static constexpr std::string_view KEY_PlayerCoins = "coin";
    static constexpr std::string_view KEY_TotalCoins = "totalcoin";
    static constexpr std::string_view KEY_GameLines = "gamelines";
    static constexpr std::string_view KEY_MapUnlocksKey = "mapunlockskey";
    static constexpr std::string_view KEY_MapBlocksKey = "mapblockskey";
    static constexpr std::string_view KEY_MapBlocksPosX = "mapblocksposx";
    static constexpr std::string_view KEY_MapBlocksPosY = "mapblocksposy";
    static constexpr std::string_view KEY_NotMapBlocksKey = "notmapblockskey";
    static constexpr std::string_view KEY_CmnCoinBuyBlockCountKey = "cmncoinbuyblockcount";
    static constexpr std::string_view KEY_MergeMaxValue = "mergemaxvalue";
    static constexpr std::string_view KEY_MergeAdBlockValue = "mergeadblockvalue";
    static constexpr std::string_view KEY_BlockMoneyMoreAddCount = "blockmoneymoreaddcount";
    static constexpr std::string_view KEY_BlockMoneyMoreFree = "blockmoneymorefree";
    static constexpr std::string_view KEY_AutoClickSpeedBuyCount = "autoclickspeedbuycount";
    static constexpr std::string_view KEY_AutoClickSpeedFree = "autoclickspeedfree";
    static constexpr std::string_view KEY_OfflineEarningBuyCount = "offlineearningbuycount";

    // Keys of the robot finger, the clocks and the ad revenue.
    static constexpr std::string_view KEY_RobotFingerTime = "robotfingertime";
    static constexpr std::string_view KEY_OfflineTimeStamp = "offlinetimestamp";
    static constexpr std::string_view KEY_Day = "datagameday";
    static constexpr std::string_view PLAYER_AD_REVENUE = "player_ad_revenue";
    // The first launch: its time in milliseconds (text), the day keys of the days after it on which
    // the retention events go out, and each event's sent mark (1 once sent).
    static constexpr std::string_view PLAYER_CREATE_TIME = "playercreatetime";
    static constexpr std::string_view PLAYER_CREATE_TIME_TWO = "playercreatetime_two";
    static constexpr std::string_view PLAYER_CREATE_TIME_THREE = "playercreatetime_three";
    static constexpr std::string_view PLAYER_CREATE_TIME_SEVEN = "playercreatetime_seven";
    static constexpr std::string_view PLAYER_CREATE_TIME_TWO_LOG = "playercreatetime_two_log";
    static constexpr std::string_view PLAYER_CREATE_TIME_THREE_LOG = "playercreatetime_three_log";
    static constexpr std::string_view PLAYER_CREATE_TIME_SEVEN_LOG = "playercreatetime_seven_log";

    // The sound and vibration switches: 1 on, 0 off.
    static constexpr std::string_view KEY_GameSound = "gamesound";
    static constexpr std::string_view KEY_GameVibrate = "gamevibrate";
    // The reduced-motion switch: 1 on (nothing flies, bobs or bounces), 0 off; missing: the
    // player has not chosen, and the system's wish holds (off without one).
    static constexpr std::string_view KEY_ReduceMotion = "reducemotion";

    // The display name the backend accepted for this installation; empty: none set yet.
    static constexpr std::string_view KEY_UserPlayFabName = "userplayfabname";

    // The tutorial's completed steps, a JSON array of step values in completion order.
    static constexpr std::string_view KEY_NoviceGuidance = "noviceguidance";

    // The statistics screen's own figures (PlayerStatistics): seconds played (64-bit real), blocks
    // merged and videos watched to their reward (ints), offline earnings collected (64-bit real).
    static constexpr std::string_view KEY_StatTimePlayed = "stattimeplayed";
    static constexpr std::string_view KEY_StatBlocksMerged = "statblocksmerged";
    static constexpr std::string_view KEY_StatVideosWatched = "statvideoswatched";
    static constexpr std::string_view KEY_StatOfflineEarned = "statofflineearned";

    // Where an unreadable stored text is kept (key + this suffix) before it is overwritten.
    static constexpr std::string_view DamagedSuffix = "_damaged";
};

}  // namespace game

#pragma once
// The game's fixed rules: how board objects are recognised (tags, layers), the board's limits, the
// block shapes, the locked areas, the row multipliers, the expansion prices, and the formulas that
// turn the player's purchase counts into prices and effects.
//
// The few values that change during a run (the input gate, the tables the board fills at scene
// start, the power cache) live in a GameZoneState owned by the current engine::Runtime, so a fresh
// runtime starts from the rules' initial state.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Handle.h"
#include "game/core/BlockData.h"
#include "game/core/MapLockData.h"
#include "game/core/UnlockType.h"

namespace engine {
class SceneObject;
}

namespace game {

using BlockMaterial = engine::MaterialRef;

// Called with true when a rewarded video was watched to its reward, false when it was not.
using RewardVideoCall = std::function<void(bool)>;
// Plays a rewarded video if one is ready; without one it must not call back at all.
using RewardVideoHandler = std::function<void(RewardVideoCall call)>;

// A damaged line of the display-name resource: the message names the line, the cause is the reader's.
struct RobotNameError {
    std::string message;
    std::string cause;
};

// What GameZone keeps per run.
struct GameZoneState {
    bool CanAction = false;
    // The game's store listing page, set by the driver at start from the settings.
    std::string APP_STORE;
    // The player's sound and vibration switches; the sound manager sets them from the store.
    bool SoundEnable = true;
    bool VibrateEnable = true;
    // The reduced-motion switch; -1 until it is first asked for and read from the store.
    int ReduceMotion = -1;
    bool systemReduceMotion = false;
    std::map<std::string, engine::Vector2, std::less<>> slotsNameToMapPos;
    std::vector<int> blockTemplateKeys;
    std::map<int, engine::Handle<engine::SceneObject>> blockTemplates;  // empty once the board scene is gone
    std::map<int, float> Pow117Value;
    BlockMaterial baseMat;
    BlockMaterial disableMat;
    // Filled by the advertising layer; empty means no video is ever available.
    RewardVideoHandler rewardVideoHandler;
};

class GameZone {
public:
    // ---- recognising scene objects ----
    static constexpr std::string_view Tag_Block = "Block";
    static constexpr std::string_view Tag_KeyboardSlot = "KeyboardSlot";
    static constexpr std::string_view Tag_MapExpand = "MapExpand";
    static constexpr std::string_view Tag_NotMapKeyboardSlot = "NotMapKeyboardSlot";
    static constexpr std::string_view Tag_MapLock = "MapLock";
    static constexpr std::string_view Tag_AdMaxBlock = "AdMaxBlock";

    static constexpr int Layer_KeyboardSlot = 8;
    static constexpr int Layer_NotInMapKeyboardSlot = 9;
    static constexpr int Layer_Block = 10;
    static constexpr int Layer_Expand = 11;
    static constexpr int Layer_MapLock = 12;
    static constexpr int Layer_AdMaxBlock = 13;
    static constexpr int LayerMask_KeyboardSlot = 1 << Layer_KeyboardSlot;
    static constexpr int LayerMask_NotInMapKeyboardSlot = 1 << Layer_NotInMapKeyboardSlot;
    static constexpr int LayerMask_Block = 1 << Layer_Block;
    static constexpr int LayerMask_Expand = 1 << Layer_Expand;
    static constexpr int LayerMask_MapLock = 1 << Layer_MapLock;
    static constexpr int LayerMask_AdMaxBlock = 1 << Layer_AdMaxBlock;

    // Separates column and row in cell names such as "3_2".
    static constexpr char Split_Underline = '_';

    // ---- board and blocks ----
    static constexpr int MAP_MAX_LINE = 8;               // rows 0 to 7
    static constexpr int MAP_MAX_SINGLE_LINE_COUNT = 7;  // columns 0 to 6
    static constexpr int NOT_MAP_PLACE_COUNT = 3;        // waiting slots
    static constexpr int RoundPosLength = 4;
    // The four edge neighbours of a cell, in the order every walk visits them.
    static constexpr std::array<engine::Vector2, RoundPosLength> RoundPos = {
        engine::Vector2{-1, 0}, engine::Vector2{0, 1}, engine::Vector2{1, 0}, engine::Vector2{0, -1}};
    // Depth below which a dragged block counts as over the board.
    static constexpr float RAY_Z = 0.1f;
    static constexpr int BLOCK_VALUE_MAX = 4096;   // cannot be merged further
    static constexpr int Key_ModelDisableMat = 1;  // a block that does not earn (dimmed)
    static constexpr int Key_ModelBaseMat = 2;     // an earning or waiting block

    // ---- economy ----
    static constexpr int AutoClickSpace_Value_Min = 15;
    static constexpr int OfflineEarning_Init = 0;
    static constexpr int OfflineEarning_Value_Split = 1000;
    static constexpr int OfflineEarning_BuyCount_Split = 5;
    static constexpr int OfflineEarning_OnceAdd_Min = 200;
    static constexpr int OfflineEarning_OnceAdd_Max = 1000;

    // ---- tables ----
    // Block value (a power of two from 1 to 4096) to its shape.
    static const std::map<int, BlockData> blockDatas;
    // Lock key to its area, in the one order every walk over the locks uses.
    static const std::vector<std::pair<std::string, MapLockData>> MapLockDatas;
    // Row index to open to its price; rows without an entry cannot be bought.
    static const std::map<int, int> UnlockGameLineCost;
    // Income multiplier of each row while it is full, rows 0 to 7.
    static constexpr std::array<float, MAP_MAX_LINE> LineMultiples = {1.1f, 1.2f, 1.3f, 1.4f,
                                                                      1.5f, 1.6f, 1.7f, 1.8f};

    // The lock of that key, or null.
    static const MapLockData* FindMapLockData(std::string_view key);
    // The shape of a block value, or null for a value that is not a block.
    static const BlockData* FindBlockData(int value);

    // ---- per-run state ----
    static GameZoneState& State();
    // The global input gate: pointer input is handled only while it is true.
    static bool CanAction() { return State().CanAction; }
    static void SetCanAction(bool canAction) { State().CanAction = canAction; }
    // The sound and vibration switches (kept and stored by SoundManager).
    static bool SoundEnable() { return State().SoundEnable; }
    static void SetSoundEnable(bool enable) { State().SoundEnable = enable; }
    static bool VibrateEnable() { return State().VibrateEnable; }
    static void SetVibrateEnable(bool enable) { State().VibrateEnable = enable; }
    // The reduced-motion switch: while it is on, coins go straight to the counter instead of
    // flying, tapped blocks and rising pop-ups keep still, and marks appear without a bounce. The
    // effects keep their timing, so what waits for them happens as it would. Read from the store
    // on first use.
    static bool ReduceMotion();
    // The player's choice (the settings dialog), kept in the store.
    static void SetReduceMotion(bool enable);
    // What the system asks for (a browser's prefers-reduced-motion): followed while the player
    // has not chosen in the settings; never stored.
    static void ApplySystemReduceMotion(bool reduce);
    // Cell name to (column, row); filled by the board at scene start.
    static std::map<std::string, engine::Vector2, std::less<>>& slotsNameToMapPos() {
        return State().slotsNameToMapPos;
    }
    // Block values that have a template object, in template order; and the templates.
    static std::vector<int>& blockTemplateKeys() { return State().blockTemplateKeys; }
    static std::map<int, engine::Handle<engine::SceneObject>>& blockTemplates() {
        return State().blockTemplates;
    }
    // 1.17 to the power of the key, filled as prices are asked for.
    static const std::map<int, float>& Pow117Value() { return State().Pow117Value; }

    static void InitMaterial(BlockMaterial baseMat, BlockMaterial disableMat);
    // The normal material for Key_ModelBaseMat, the dimmed one for any other key.
    static const BlockMaterial& GetMaterial(int key);

    // Every feature that offers something for a rewarded video asks here. Without an available
    // video nothing happens and call is never called.
    static void ShowISRewardVideo(RewardVideoCall call);
    // The day key of today's UTC date (see GameUtils::DayKey).
    static std::string GetDay();

    // ---- display names (with the leaderboard, in game/champions/GameZoneRobotName.cpp) ----
    // Gives the backend account a display name drawn from the shipped list, once per installation:
    // nothing happens when "userplayfabname" holds the name accepted on an earlier run. A damaged
    // list is logged and no name is asked for.
    static void LoadRobotName();
    // Reads the text resource "UserInfo" into the list once per run. A line that is not JSON stops
    // the reading with the error returned; the names before it stay in the list.
    static std::optional<RobotNameError> LoadLocalRobotName();
    // The list of names, or null before it was first loaded.
    static const std::vector<std::string>* RobotName();

    static void SetRewardVideoHandler(RewardVideoHandler handler) {
        State().rewardVideoHandler = std::move(handler);
    }

    // ---- prices and effects, from the player's current purchase counts ----
    static int GetCmnMoneyBuyBlockCost();
    static float GetBlockIncomeValue();
    static float GetBlockIncomeNextValue();
    static int GetBlockIncomeCost();
    static int GetAutoClickValue();
    static float GetAutoClickNextValue();
    static int GetAutoClickCost();
    static int GetOfflineEarningValue();
    static int GetOfflineEarningNextValue();
    static int GetOfflineEarningCost();

    // (count x onceAddValue + initValue) rounded to one decimal, in 32-bit floats.
    static float CalculateValue(float initValue, float onceAddValue, int count);
    // 1.06^count x initValue as a display price.
    static int Calculate106Pow(int initValue, int count);
    // 1.17^count x initValue as a display price; the powers are cached.
    static int Calculate117Pow(int initValue, int count);

private:
    static constexpr int CoinBuyBlockCmn_Cost_Init = 100;
    static constexpr float BlockMoreIncome_Value_Init = 0.0f;
    static constexpr float BlockMoreIncome_Value_OnceAdd = 0.1f;
    static constexpr int BlockMoreIncome_Cost_Init = 100;
    static constexpr float AutoClickSpace_Change_ValueBase = 60.0f;
    static constexpr float AutoClickSpace_Change_Init = 1.0f;
    static constexpr float AutoClickSpace_Change_OnceAdd = 0.2f;
    static constexpr int AutoClick_Cost_Init = 100;
    static constexpr int OfflineEarning_Cost_Init = 100;

    static int OfflineEarningFor(int count);
};

}  // namespace game

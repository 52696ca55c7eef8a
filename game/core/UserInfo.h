#pragma once
// The player's record: coins, board, waiting slots, unlocked areas, upgrade counts and the merge
// record. Each value is read from the preference store on first use, kept in memory, and written
// back the moment it changes. Screens follow the displayed values through listeners, which are
// called once at registration and then after every change, always before the value is written.
//
// Coins and the total earned are 64-bit reals, in memory and in the store: a 32-bit float stops adding
// small payouts to a balance in the tens of millions. Payouts and prices keep their own types and are
// widened when they reach the balance. A coin change writes the balance and the total in one store
// transaction, so a process killed between them never leaves the total behind the balance.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {
class PreferenceStore;
}

namespace game {

class UserInfo {
public:
    using Listener = std::function<void()>;
    using CoinListener = std::function<void(double)>;
    using MapUnlockListener = std::function<void(const std::vector<std::string>&)>;

    static constexpr double Coin_Defult = 2000.0;
    static constexpr double TotalCoin_Defult = 2000.0;
    static constexpr int GameLine_Defult = 5;
    static constexpr int UserMergeMax_Defult = 1;
    static constexpr int MergeAdBlockValue_Defult = -1;
    static constexpr int NotMapBlock_Empty = -1;
    static constexpr int NotMapBlocks_Count = 3;

    // The instance of the current runtime.
    static UserInfo& GetInstance();

    // Uses the current runtime's store.
    UserInfo();
    explicit UserInfo(engine::PreferenceStore& store);
    UserInfo(const UserInfo&) = delete;
    UserInfo& operator=(const UserInfo&) = delete;

    // Values (loaded on first read).
    double Coin();
    double TotalCoin();
    int GameLine();
    const std::vector<std::string>& MapUnlockKey();
    // Parallel lists: entry i of each is the same block on the board.
    const std::vector<int>& MapBlocksKey();
    const std::vector<int>& MapBlocksPos_X();
    const std::vector<int>& MapBlocksPos_Y();
    // Always three entries, one per waiting slot; NotMapBlock_Empty marks an empty slot.
    const std::vector<int>& NotMapBlocksKey();
    int CmnCoinBuyBlockCount();
    int UserMergeMax();
    int MergeAdBlockValue();
    int BlockMoneyIncomeBuyCount();
    int BlockMoneyIncomeFree();
    int AutoClickSpeedBuyCount();
    int AutoClickSpeedFree();
    int OfflineEarningBuyCount();

    // Plain writes: memory and store at once, nobody is told.
    void SetGameLine(int value);
    void SetUserMergeMax(int value);
    void SetMergeAdBlockValue(int value);
    void SetBlockMoneyIncomeFree(int value);
    void SetAutoClickSpeedFree(int value);

    // Each registration calls the new listener once at once; there is no unregistration.
    // What a registration answers: Unregister() stops its listener (also from within a call of
    // it). Dropping it unregisters nothing, so a caller that keeps its listener for good ignores it;
    // a token that outlives its UserInfo does nothing.
    class ListenerToken {
    public:
        void Unregister() {
            if (std::shared_ptr<int> owner = owner_.lock())
                if (on_) *on_ = false;
            owner_.reset();
            on_ = nullptr;
        }

    private:
        friend class UserInfo;
        std::weak_ptr<int> owner_;
        bool* on_ = nullptr;
    };

    ListenerToken RegisterCoinChange(CoinListener listener);
    ListenerToken RegisterTotalCoinChange(CoinListener listener);
    ListenerToken RegisterMapUnlockCall(MapUnlockListener listener);
    ListenerToken RegisterCmnCoinBuyBlockCountChangeCall(Listener listener);
    ListenerToken RegisterBlockMoreIncomeBuyCountCall(Listener listener);
    ListenerToken RegisterAutoClickSpeedBuyCountCall(Listener listener);
    ListenerToken RegisterOfflineEarningBuyCountCall(Listener listener);

    // Pays value if the balance allows it; otherwise changes nothing and returns false.
    bool CoinCost(double value);
    // Adds changeValue (negative to spend) to the coins, and to the total when totalCoinChange; both
    // are written in one store transaction after every listener has heard the change.
    void UserCoinChange(double changeValue, bool totalCoinChange);
    // Replaces the saved board. Blocks (or pointers to them) need `blockValue` and `mapPos.x/.y`.
    template <class Blocks>
    void MapBlocksChange(const Blocks& mapBlocks);
    void NotMapBlocksChange(const std::array<int, 3>& blockKeys);
    void CmnCoinBuyBlockCountChange();
    void BlockMoneyMoreAddChange();
    void AutoClickSpeedBuyCountAdd();
    void OfflineEarningBuyCountAdd();
    // Records an unlocked map lock; a key already recorded changes nothing.
    void MapUnlock(std::string_view unlockKey);
    // The saved board holds blocks the board cannot place (more than it has room for, off the board,
    // overlapping): the three board lists are kept aside before the next save replaces them.
    void MapBlocksDamaged();
    // A waiting slot holds a value that is no block: the slot list is kept aside before the next
    // write replaces it.
    void NotMapBlocksDamaged();

private:
    // A value found unusable when it was read is still in the store as it was found; "damaged" has it
    // kept aside just before the first write replaces it.
    template <class T>
    struct StoredList {
        std::vector<T> values;
        bool loaded = false;
        bool damaged = false;
    };
    struct IntValue {
        int value;
        int notRead;
        bool damaged = false;
    };

    engine::PreferenceStore& Store() { return store_; }
    double LoadCoins(std::string_view key, double defaultValue, bool negativeAllowed, bool& damaged);
    int LoadInt(IntValue& v, std::string_view key, int defaultValue, int minValue, int maxValue);
    void WriteInt(IntValue& v, std::string_view key, int value);
    void LoadStringList(StoredList<std::string>& list, std::string_view key);
    void LoadIntList(StoredList<int>& list, std::string_view key, const std::vector<int>& defaultValue);
    void LoadBoard();
    void LoadNotMapBlocks();
    void WriteStringList(StoredList<std::string>& list, std::string_view key);
    void WriteIntList(StoredList<int>& list, std::string_view key);
    void KeepDamaged(std::string_view key, bool& damaged);

    void BeginMapBlocks();
    void AppendMapBlock(int blockValue, float x, float y);
    void EndMapBlocks();
    static int TruncateToInt(float value);
    template <class T>
    static const auto& Deref(const T& item) {
        if constexpr (std::is_pointer_v<T>)
            return *item;
        else
            return item;
    }

    engine::PreferenceStore& store_;

    double coin_ = -1.0;
    double totalCoin_ = -1.0;
    bool coinDamaged_ = false;
    bool totalCoinDamaged_ = false;
    IntValue gameLine_{-1, -1};
    IntValue cmnCoinBuyBlockCount_{-1, -1};
    IntValue userMergeMax_{-1, -1};
    // -1 is a stored meaning here (no block offered), so 0 marks "not read".
    IntValue mergeAdBlockValue_{0, 0};
    IntValue blockMoneyIncomeBuyCount_{-1, -1};
    IntValue blockMoneyIncomeFree_{-1, -1};
    IntValue autoClickSpeedBuyCount_{-1, -1};
    IntValue autoClickSpeedFree_{-1, -1};
    IntValue offlineEarningBuyCount_{-1, -1};

    StoredList<std::string> mapUnlockKey_;
    StoredList<int> mapBlocksKey_;
    StoredList<int> mapBlocksPosX_;
    StoredList<int> mapBlocksPosY_;
    StoredList<int> notMapBlocksKey_;

    // A registered listener; an unregistered one is switched off rather than removed, so that a
    // listener may unregister itself while it runs.
    template <class Fn>
    struct Entry {
        Fn call;
        bool on = true;
    };
    ListenerToken AddAndCall(std::deque<Entry<Listener>>& slot, Listener listener);
    void StepCounter(IntValue& v, std::string_view key, std::deque<Entry<Listener>>& slot);
    template <class Fn>
    ListenerToken TokenFor(Entry<Fn>& entry) {
        ListenerToken token;
        token.owner_ = alive_;
        token.on_ = &entry.on;
        return token;
    }

    // Deques keep each listener in place while a listener registers another during a call.
    std::deque<Entry<CoinListener>> UserCoinChangeCall;
    std::deque<Entry<CoinListener>> UserTotalCoinChangeCall;
    std::deque<Entry<Listener>> CmnCoinBuyBlockCountChangeCall;
    std::deque<Entry<Listener>> BlockMoreIncomeBuyCountCall;
    std::deque<Entry<Listener>> AutoClickSpeedBuyCountCall;
    std::deque<Entry<Listener>> OfflineEarningBuyCountCall;
    std::deque<Entry<MapUnlockListener>> MapUnlockCall;
    // Tokens check it before they touch an entry.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

template <class Blocks>
void UserInfo::MapBlocksChange(const Blocks& mapBlocks) {
    BeginMapBlocks();
    for (const auto& item : mapBlocks) {
        const auto& block = Deref(item);
        AppendMapBlock(block.blockValue, block.mapPos.x, block.mapPos.y);
    }
    EndMapBlocks();
}

}  // namespace game

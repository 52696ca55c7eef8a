/*
 * Turns the preference store into one export text and back, with a table of rules saying which
 * keys exist and what their values may be. Export takes the stored values that suit their rules,
 * drops board data that does not fit together and packs the rest. Read unpacks a text and runs
 * Problem on it, and only a record that passes may go to Apply, which relies on those checks.
 * Problem looks at single values first and at the board afterwards, because the board check reads
 * the members without testing their types.
 */
#include "game/core/SaveRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <utility>

#include "engine/store/PackedText.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "game/core/UserInfo.h"

namespace game {

namespace {

using Json = nlohmann::json;

// How a value is checked and stored. The two real kinds differ in the range check and in the
// setter Apply uses; the two list kinds are arrays in the record but JSON texts in the store.
enum class Kind { Int, Real32, Real64, Text, IntList, TextList };

// The limits min and max are read for Kind::Int only. Real entries that forbid negatives still
// spell them out, because negativeAllowed comes after them in the initializer.
struct KeyRule {
    std::string_view key;
    Kind kind;
    long long min = INT_MIN;  // for Int
    long long max = INT_MAX;
    bool negativeAllowed = true;  // for reals
};

// Every key the game writes. A key added to KeysHelper goes here too, or exports leave it out.
const KeyRule kRules[] = {
    {KeysHelper::KEY_PlayerCoins, Kind::Real64},
    {KeysHelper::KEY_TotalCoins, Kind::Real64, INT_MIN, INT_MAX, false},
    {KeysHelper::KEY_GameLines, Kind::Int, UserInfo::GameLine_Defult, GameZone::MAP_MAX_LINE - 1},
    {KeysHelper::KEY_MapUnlocksKey, Kind::TextList},
    {KeysHelper::KEY_MapBlocksKey, Kind::IntList},
    {KeysHelper::KEY_MapBlocksPosX, Kind::IntList},
    {KeysHelper::KEY_MapBlocksPosY, Kind::IntList},
    {KeysHelper::KEY_NotMapBlocksKey, Kind::IntList},
    {KeysHelper::KEY_CmnCoinBuyBlockCountKey, Kind::Int, 0},
    {KeysHelper::KEY_MergeMaxValue, Kind::Int},
    {KeysHelper::KEY_MergeAdBlockValue, Kind::Int},
    {KeysHelper::KEY_BlockMoneyMoreAddCount, Kind::Int, 0},
    {KeysHelper::KEY_BlockMoneyMoreFree, Kind::Int},
    {KeysHelper::KEY_AutoClickSpeedBuyCount, Kind::Int, 0},
    {KeysHelper::KEY_AutoClickSpeedFree, Kind::Int},
    {KeysHelper::KEY_OfflineEarningBuyCount, Kind::Int, 0},
    {KeysHelper::KEY_RobotFingerTime, Kind::Int, 0},
    {KeysHelper::KEY_OfflineTimeStamp, Kind::Real32},
    {KeysHelper::KEY_Day, Kind::Text},
    {KeysHelper::PLAYER_AD_REVENUE, Kind::Real32},
    {KeysHelper::PLAYER_CREATE_TIME, Kind::Text},
    {KeysHelper::PLAYER_CREATE_TIME_TWO, Kind::Text},
    {KeysHelper::PLAYER_CREATE_TIME_THREE, Kind::Text},
    {KeysHelper::PLAYER_CREATE_TIME_SEVEN, Kind::Text},
    {KeysHelper::PLAYER_CREATE_TIME_TWO_LOG, Kind::Int},
    {KeysHelper::PLAYER_CREATE_TIME_THREE_LOG, Kind::Int},
    {KeysHelper::PLAYER_CREATE_TIME_SEVEN_LOG, Kind::Int},
    {KeysHelper::KEY_GameSound, Kind::Int, 0, 1},
    {KeysHelper::KEY_GameVibrate, Kind::Int, 0, 1},
    {KeysHelper::KEY_ReduceMotion, Kind::Int, 0, 1},
    {KeysHelper::KEY_UserPlayFabName, Kind::Text},
    {KeysHelper::KEY_NoviceGuidance, Kind::IntList},
    {KeysHelper::KEY_StatTimePlayed, Kind::Real64, INT_MIN, INT_MAX, false},
    {KeysHelper::KEY_StatBlocksMerged, Kind::Int, 0},
    {KeysHelper::KEY_StatVideosWatched, Kind::Int, 0},
    {KeysHelper::KEY_StatOfflineEarned, Kind::Real64, INT_MIN, INT_MAX, false},
};

// The copies of unusable values kept under key + "_damaged" travel with the record, as texts.
const KeyRule kDamagedCopies{{}, Kind::Text};

// Looks for the exact key first, then for a known key with the damaged suffix. "coin_damaged" has
// the base "coin" and gets the text rule, whatever kind "coin" itself is. The suffix alone, an
// unknown base or a doubled suffix gives null, which callers treat as an unknown key.
const KeyRule* FindRule(std::string_view key) {
    for (const KeyRule& rule : kRules)
        if (rule.key == key) return &rule;
    const std::string_view suffix = KeysHelper::DamagedSuffix;
    if (key.size() > suffix.size() && key.substr(key.size() - suffix.size()) == suffix) {
        const std::string_view base = key.substr(0, key.size() - suffix.size());
        for (const KeyRule& rule : kRules)
            if (rule.key == base) return &kDamagedCopies;
    }
    return nullptr;
}

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// True for JSON integers that fit an int. A number written with a fraction part, such as 3.0, is a
// real to the JSON library and fails here even though it is whole.
bool IsInt(const Json& v) {
    if (v.is_number_integer()) {
        // Unsigned values are compared as unsigned: one above the long long range would turn
        // negative when read as long long and could slip past the range test.
        if (v.is_number_unsigned())
            return v.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX);
        const long long n = v.get<long long>();
        return n >= INT_MIN && n <= INT_MAX;
    }
    return false;
}

// Empty when value suits the rule, else why not.
std::string ValueProblem(const KeyRule& rule, const Json& value) {
    switch (rule.kind) {
        case Kind::Int: {
            if (!IsInt(value)) return "is not a whole number (of 32 bits)";
            // IsInt has passed, so the conversion is exact and only the rule's own limits remain.
            // A sound switch with the value 2 is refused here as outside 0 to 1.
            const long long n = value.get<long long>();
            if (n < rule.min || n > rule.max)
                return "is " + std::to_string(n) + ", outside " + std::to_string(rule.min) + " to " +
                       std::to_string(rule.max);
            return {};
        }
        case Kind::Real32:
        case Kind::Real64: {
            if (!value.is_number()) return "is not a number";
            const double d = value.get<double>();
            if (!std::isfinite(d)) return "is not a finite number";
            // The limit is the largest finite 32-bit float. A greater double could not be handed
            // to SetFloat as a finite number.
            if (rule.kind == Kind::Real32 && std::fabs(d) > 3.4028234663852886e38) return "is too large";
            if (!rule.negativeAllowed && d < 0) return "is negative";
            return {};
        }
        case Kind::Text:
            return value.is_string() ? std::string() : "is not a text";
        case Kind::IntList:
            if (!value.is_array()) return "is not a list";
            for (const Json& item : value)
                if (!IsInt(item)) return "holds an entry that is not a whole number (of 32 bits)";
            return {};
        case Kind::TextList:
            if (!value.is_array()) return "is not a list";
            for (const Json& item : value)
                if (!item.is_string()) return "holds an entry that is not a text";
            return {};
    }
    return {};
}

// A missing key gives an empty list. The entries must already have passed ValueProblem, since
// get<int> throws on a text and silently cuts a real.
std::vector<int> Ints(const Json& record, std::string_view key) {
    std::vector<int> out;
    auto it = record.find(key);
    if (it != record.end())
        for (const Json& item : *it) out.push_back(item.get<int>());
    return out;
}

// The board lists and the waiting slots against the board the record itself describes; empty when
// every block has its place.
std::string BoardProblem(const Json& record) {
    const std::string_view lists[] = {KeysHelper::KEY_MapBlocksKey, KeysHelper::KEY_MapBlocksPosX,
                                      KeysHelper::KEY_MapBlocksPosY};
    // None of the three lists is fine and means an empty board; one or two of them cannot describe
    // a block.
    int present = 0;
    for (std::string_view key : lists) present += record.contains(key) ? 1 : 0;
    if (present != 0 && present != 3)
        return "the board lists " + Quoted(lists[0]) + ", " + Quoted(lists[1]) + " and " + Quoted(lists[2]) +
               " come only together";
    const std::vector<int> values = Ints(record, lists[0]);
    const std::vector<int> xs = Ints(record, lists[1]);
    const std::vector<int> ys = Ints(record, lists[2]);
    if (values.size() != xs.size() || values.size() != ys.size())
        return "the board lists are of different lengths (" + std::to_string(values.size()) + ", " +
               std::to_string(xs.size()) + ", " + std::to_string(ys.size()) + ")";

    // Without a stored line the board is the one a new player has, the same default
    // UserInfo::GameLine uses.
    int gameLine = UserInfo::GameLine_Defult;
    if (auto it = record.find(KeysHelper::KEY_GameLines); it != record.end()) gameLine = it->get<int>();
    std::vector<std::string> unlocked;
    if (auto it = record.find(KeysHelper::KEY_MapUnlocksKey); it != record.end()) {
        for (const Json& item : *it) {
            const std::string key = item.get<std::string>();
            if (!GameZone::FindMapLockData(key))
                return Quoted(KeysHelper::KEY_MapUnlocksKey) + " names no area " + Quoted(key);
            // UserInfo::MapUnlock does not add a name twice, so a repeated one did not come from
            // play.
            if (std::find(unlocked.begin(), unlocked.end(), key) != unlocked.end())
                return Quoted(KeysHelper::KEY_MapUnlocksKey) + " names " + Quoted(key) + " twice";
            unlocked.push_back(key);
        }
    }
    // Indexed row first, as open[y][x]. Rows are opened, locked areas closed again, and then the
    // blocks take their cells one after another, so the three steps must stay in this order.
    bool open[GameZone::MAP_MAX_LINE][GameZone::MAP_MAX_SINGLE_LINE_COUNT] = {};
    // gameLine is the last open row, not a count: a value of 4 opens rows 0 to 4. Its rule caps it
    // at MAP_MAX_LINE - 1, which keeps y inside the array.
    for (int y = 0; y <= gameLine; ++y)
        for (int x = 0; x < GameZone::MAP_MAX_SINGLE_LINE_COUNT; ++x) open[y][x] = true;
    for (const auto& [key, lock] : GameZone::MapLockDatas) {
        // An unlocked area is merely not closed. It does not open rows beyond gameLine, so a cell
        // needs both its row and its area open.
        if (std::find(unlocked.begin(), unlocked.end(), key) != unlocked.end()) continue;
        for (int i = 0; i < lock.range_x; ++i)
            for (int j = 0; j < lock.range_z; ++j) {
                // An area at (2, 1) with range_x 2 and range_z 1 closes the cells (2, 1) and (3,
                // 1). Parts that lie outside the board are skipped by the test below.
                const int x = static_cast<int>(lock.startPos.x) + i,
                          y = static_cast<int>(lock.startPos.y) + j;
                if (y >= 0 && y < GameZone::MAP_MAX_LINE && x >= 0 && x < GameZone::MAP_MAX_SINGLE_LINE_COUNT)
                    open[y][x] = false;
            }
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string which = "block " + std::to_string(i + 1) + " of the board";
        const BlockData* data = GameZone::FindBlockData(values[i]);
        if (!data) return which + " has the value " + std::to_string(values[i]) + ", which is no block";
        // A block needs its own position and the cells at its offsets from there. At (3, 2) with
        // an offset of (1, 0) it needs (3, 2) and (4, 2). The offsets must not contain (0, 0), or
        // the block would collide with itself.
        std::vector<std::pair<int, int>> cells{{xs[i], ys[i]}};
        for (const auto& offset : data->spaceOccupyingPos)
            cells.emplace_back(xs[i] + static_cast<int>(offset.x), ys[i] + static_cast<int>(offset.y));
        for (auto [x, y] : cells) {
            const bool onBoard =
                x >= 0 && x < GameZone::MAP_MAX_SINGLE_LINE_COUNT && y >= 0 && y < GameZone::MAP_MAX_LINE;
            // The bounds are tested first, so open is not indexed with a position outside the
            // board.
            if (!onBoard || !open[y][x])
                return which + " (at column " + std::to_string(xs[i]) + ", row " + std::to_string(ys[i]) +
                       ") needs the cell " + std::to_string(x) + ", " + std::to_string(y) +
                       ", which is not an open cell of the board";
            open[y][x] = false;  // taken: a later block on it overlaps
        }
    }
    if (auto it = record.find(KeysHelper::KEY_NotMapBlocksKey); it != record.end()) {
        if (it->size() != static_cast<std::size_t>(GameZone::NOT_MAP_PLACE_COUNT))
            return Quoted(KeysHelper::KEY_NotMapBlocksKey) + " holds " + std::to_string(it->size()) +
                   " waiting slots, not 3";
        for (const Json& item : *it) {
            const int value = item.get<int>();
            // Only positive values are looked up as blocks; zero and negative ones pass without a
            // lookup.
            if (value > 0 && !GameZone::FindBlockData(value))
                return Quoted(KeysHelper::KEY_NotMapBlocksKey) + " holds " + std::to_string(value) +
                       ", which is no block";
        }
    }
    return {};
}

// The stored value of key as the record holds it, or null when the store's value does not suit.
Json StoredValue(engine::PreferenceStore& store, const KeyRule& rule, std::string_view key) {
    // Null is free to mean "unusable" because no rule accepts a JSON null. Only the stored type is
    // settled here; ranges and list entries are left to ValueProblem.
    const engine::PrefType type = store.TypeOf(key);
    switch (rule.kind) {
        case Kind::Int:
            if (type == engine::PrefType::Int) return store.GetInt(key);
            return nullptr;
        case Kind::Real32:
        case Kind::Real64:
            // Apply stores a whole number under a real key as an integer, so 250 must be readable
            // here. It stays the JSON integer 250 and comes back the same way.
            if (type == engine::PrefType::Int) return store.GetInt(key);
            if (type == engine::PrefType::Float) {
                const double d = store.GetDouble(key);
                if (std::isfinite(d)) return d;
            }
            return nullptr;
        case Kind::Text:
            if (type == engine::PrefType::String) return store.GetString(key);
            return nullptr;
        case Kind::IntList:
        case Kind::TextList: {
            if (type != engine::PrefType::String) return nullptr;
            const std::string text = store.GetString(key);
            // Exceptions are switched off, so a broken text gives a discarded value instead of
            // throwing. An empty text does not parse either, and its key is left out of the
            // export.
            Json parsed = Json::parse(text, nullptr, false);
            return parsed.is_discarded() ? Json(nullptr) : parsed;
        }
    }
    return nullptr;
}

// The text of a JSON value, or empty when it holds a text that is not UTF-8.
std::string DumpOrEmpty(const Json& value) {
    try {
        // An empty result is a clear sign of failure, since even an empty text dumps as two
        // quotation marks.
        return value.dump();
    } catch (const Json::exception&) {
        return {};
    }
}

}  // namespace

// Returns the first problem found. The loop must finish before BoardProblem runs, because that
// function converts members to int and string without checking what they are.
std::string SaveRecord::Problem(const Json& record) {
    if (!record.is_object()) return "the save's contents are not a JSON object";
    for (auto it = record.begin(); it != record.end(); ++it) {
        const KeyRule* rule = FindRule(it.key());
        if (!rule) return "the save holds the unknown key " + Quoted(it.key());
        std::string problem = ValueProblem(*rule, it.value());
        if (!problem.empty()) return Quoted(it.key()) + " " + problem;
    }
    return BoardProblem(record);
}

// Bad values cost only their own key, so the rest of the record can still be exported. Board data
// is judged as a whole once the single values are in.
std::string SaveRecord::Export(engine::PreferenceStore& store, std::vector<std::string>* leftOut) {
    auto leave = [&](const std::string& key, const std::string& why) {
        if (leftOut) leftOut->push_back(Quoted(key) + " " + why);
    };
    Json record = Json::object();
    for (const std::string& key : store.Keys()) {
        const KeyRule* rule = FindRule(key);
        if (!rule) {
            leave(key, "is no key of the game");
            continue;
        }
        Json value = StoredValue(store, *rule, key);
        std::string problem =
            value.is_null() ? "is stored in a form the game cannot use" : ValueProblem(*rule, value);
        // Tried value by value, so that one bad text is left out by name. Otherwise the dump of
        // the finished record would throw and nothing would be exported.
        if (problem.empty() && DumpOrEmpty(value).empty()) problem = "holds a text that is not UTF-8";
        if (!problem.empty()) {
            leave(key, problem);
            continue;
        }
        record[key] = std::move(value);
    }
    // A board the game could not place would make the whole text unreadable: the board goes first,
    // then the waiting slots, then the unlocked areas, until what is left is sound.
    const std::vector<std::vector<std::string_view>> drops = {
        {KeysHelper::KEY_MapBlocksKey, KeysHelper::KEY_MapBlocksPosX, KeysHelper::KEY_MapBlocksPosY},
        {KeysHelper::KEY_NotMapBlocksKey},
        {KeysHelper::KEY_MapUnlocksKey}};
    // The reason is taken before a group is erased, so the three board lists report the same one.
    // No check follows the last group: with all of them gone, BoardProblem has nothing left to
    // refuse.
    for (const auto& keys : drops) {
        const std::string problem = BoardProblem(record);
        if (problem.empty()) break;
        // Only keys that were really in the record are reported; erase returns 0 for the others.
        for (std::string_view key : keys)
            if (record.erase(std::string(key)) > 0) leave(std::string(key), "left out: " + problem);
    }
    return engine::PackText(TextName, FormatVersion, record.dump());
}

bool SaveRecord::Read(std::string_view text, Json& record, std::string& error) {
    engine::UnpackedText unpacked;
    if (!engine::UnpackText(text, TextName, unpacked, error)) return false;
    // The version is compared before the payload is parsed, so a text of another format is
    // reported as such and not as broken contents.
    if (unpacked.version != FormatVersion) {
        error = "the save is of format version " + std::to_string(unpacked.version) +
                "; this game reads version " + std::to_string(FormatVersion);
        return false;
    }
    // record is overwritten from here on, even if the checks below fail. Callers must look at the
    // result before they use it.
    record = Json::parse(unpacked.payload, nullptr, false);
    if (record.is_discarded()) {
        error = "the save's contents are not JSON";
        return false;
    }
    error = Problem(record);
    return error.empty();
}

// The record must have passed Problem: the rule is used without a null test and the values are
// converted unchecked. Only the store changes, so values that UserInfo or PlayerStatistics have
// already read stay in memory as they were.
void SaveRecord::Apply(const Json& record, engine::PreferenceStore& store) {
    // Held until the function returns, so the deletions and the new values belong to one group.
    engine::PreferenceWriteGroup group(store);
    // A key the record lacks must not survive from the old store, or two records would be mixed.
    // Without it the game reads its default.
    for (const std::string& key : store.Keys())
        if (!record.contains(key)) store.DeleteKey(key);
    for (auto it = record.begin(); it != record.end(); ++it) {
        const KeyRule& rule = *FindRule(it.key());
        const Json& value = it.value();
        switch (rule.kind) {
            case Kind::Int:
                store.SetInt(it.key(), value.get<int>());
                break;
            case Kind::Real32:
            case Kind::Real64:
                // A whole number stays an integer, as the store held it.
                if (IsInt(value))
                    store.SetInt(it.key(), value.get<int>());
                else if (rule.kind == Kind::Real32)
                    store.SetFloat(it.key(), value.get<float>());
                else
                    store.SetDouble(it.key(), value.get<double>());
                break;
            case Kind::Text:
                store.SetString(it.key(), value.get<std::string>());
                break;
            case Kind::IntList:
            case Kind::TextList:
                // Lists go back to the text form in which UserInfo parses them, for example [3,7].
                store.SetString(it.key(), value.dump());
                break;
        }
    }
}

}  // namespace game

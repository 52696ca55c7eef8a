/*
 * Answers the statistic and leaderboard calls: it validates the request fields, asks the store,
 * and shapes the result as JSON. Both leaderboard calls share ReadBoardQuery for their common
 * fields and Board and Row for output, and differ only in which rows they fetch. Field problems
 * are gathered in RequestFields and thrown together, while rule violations such as a duplicate
 * name throw an ApiError at once. Values read from fields may be used only after ThrowIfFailed has
 * passed.
 */
#include "backend/StatisticOperations.h"

#include "backend/Crypto.h"

namespace backend {

namespace {

// Which profile properties a leaderboard row may carry.
struct ProfileView {
    // Kept apart from the flags because an empty constraints object still asks for a profile,
    // which then holds just the title and player ids.
    bool wanted = false;
    bool displayName = false, avatarUrl = false, created = false, lastLogin = false;
};

void CheckStatisticName(RequestFields& f, const std::string& name) {
    if (name.empty() || name.size() > 128 || HasControl(name)) {
        f.Fail("StatisticName", "The StatisticName field must be 1 to 128 characters.");
    }
}

struct BoardQuery {
    std::string name;
    int count = 10;
    ProfileView view;
};

BoardQuery ReadBoardQuery(RequestFields& f) {
    BoardQuery q;
    q.name = f.RequiredString("StatisticName");
    std::optional<int64_t> count = f.Integer("MaxResultsCount", 0, INT32_MAX);
    // Integer has already refused negative values and those beyond 32 bits; this catches 101 and
    // up with the range the client should see.
    if (count && *count > 100)
        f.Fail("MaxResultsCount", "The field MaxResultsCount must be between 0 and 100.");
    std::optional<int64_t> version = f.Integer("Version", INT32_MIN, INT32_MAX);
    std::optional<bool> useVersion = f.Bool("UseSpecificVersion");
    const json* constraints = f.Object("ProfileConstraints");
    CheckStatisticName(f, q.name);
    // Reports the problems of the caller's earlier reads as well, and must come before the values
    // below are used.
    f.ThrowIfFailed();
    q.count = static_cast<int>(count.value_or(10));
    // A non-zero version is refused unless UseSpecificVersion is false. Version 3 alone fails,
    // version 3 with false is ignored, and version 0 passes.
    if (version && useVersion.value_or(true) && *version != 0) {
        throw ApiError("LeaderboardVersionNotAvailable",
                       "Only the current version of this leaderboard exists");
    }
    if (constraints) {
        q.view.wanted = true;
        for (auto& [key, value] : constraints->items()) {
            if (!value.is_boolean()) {
                f.Fail("ProfileConstraints", "Every profile constraint must be true or false.");
                continue;
            }
            // A constraint set to false is skipped before its name is examined, so only unknown
            // names set to true are refused.
            if (!value.get<bool>()) continue;
            if (key == "ShowDisplayName")
                q.view.displayName = true;
            else if (key == "ShowAvatarUrl")
                q.view.avatarUrl = true;
            else if (key == "ShowCreated")
                q.view.created = true;
            else if (key == "ShowLastLogin")
                q.view.lastLogin = true;
            else
                throw ApiError("RequestViewConstraintParamsNotAllowed", "This title does not show " + key);
        }
        // The constraints are examined after the first ThrowIfFailed, so their failures need a
        // second one.
        f.ThrowIfFailed();
    }
    return q;
}

ojson Row(const BoardEntry& e, const ProfileView& view, const std::string& titleId) {
    ojson row;
    row["PlayFabId"] = e.playerId;
    // Empty names are left out of the row instead of being sent as empty strings.
    if (!e.displayName.empty()) row["DisplayName"] = e.displayName;
    row["StatValue"] = e.value;
    row["Position"] = e.position;
    if (view.wanted) {
        ojson profile;
        profile["TitleId"] = titleId;
        profile["PlayerId"] = e.playerId;
        if (view.displayName && !e.displayName.empty()) profile["DisplayName"] = e.displayName;
        if (view.avatarUrl && !e.avatarUrl.empty()) profile["AvatarUrl"] = e.avatarUrl;
        if (view.created) profile["Created"] = FormatIsoTime(e.created);
        if (view.lastLogin && e.lastLogin > 0) profile["LastLogin"] = FormatIsoTime(e.lastLogin);
        row["Profile"] = std::move(profile);
    }
    return row;
}

ojson Board(const std::vector<BoardEntry>& entries, const ProfileView& view, const std::string& titleId) {
    // The rows go in last: growing an object copies the members already in it.
    ojson board = ojson::object();
    board["Leaderboard"] = ojson::array();
    board["Version"] = 0;
    // Taken only after Version is in place: an ordered object keeps its members in a vector, so
    // adding another could move this one and leave the reference dangling.
    ojson& rows = board["Leaderboard"];
    rows.get_ref<ojson::array_t&>().reserve(entries.size());
    for (const BoardEntry& e : entries) rows.push_back(Row(e, view, titleId));
    return board;
}

}  // namespace

void StatisticOperations::CheckRate(const std::string& playerId) {
    const TitleSettings& s = context_.options.settings;
    if (context_.Count(playerId, s.statisticWindowSeconds, 1) > s.statisticUpdatesPerWindow) {
        context_.Refuse(s.statisticWindowSeconds, "Too many statistic updates; try again later");
    }
}

Aggregation StatisticOperations::AggregationOf(const std::string& name) const {
    auto found = context_.options.settings.aggregations.find(name);
    // Names without a configured aggregation fall back to Last.
    return found == context_.options.settings.aggregations.end() ? Aggregation::Last : found->second;
}

ojson StatisticOperations::UpdatePlayerStatistics(ApiCall& c) {
    if (!context_.options.settings.clientStatisticsUpdate) {
        throw ApiError("APINotEnabledForGameClientAccess", "Clients may not update statistics in this title");
    }
    // Comes before any field is read, so malformed calls pass through the rate check too.
    CheckRate(c.playerId);
    const json* list = c.fields.Array("Statistics");
    // Array returns null without a message when the field is absent, so absence is recorded here.
    // Once ThrowIfFailed passes, list cannot be null.
    if (!c.fields.Has("Statistics")) c.fields.Fail("Statistics", "The Statistics field is required.");
    c.fields.ThrowIfFailed();
    std::vector<StatisticWrite> writes;
    std::set<std::string> names;
    bool badVersion = false;
    for (const json& item : *list) {
        if (!item.is_object()) {
            c.fields.Fail("Statistics", "Every statistic must be an object.");
            continue;
        }
        // Each item has its own collector, so a bad field inside it throws at once, under the
        // item's field names. Items that are not objects are collected on the outer one.
        RequestFields f(item);
        std::string name = f.RequiredString("StatisticName");
        int64_t value = f.RequiredInteger("Value", INT32_MIN, INT32_MAX);
        std::optional<int64_t> version = f.Integer("Version", 0, UINT32_MAX);
        CheckStatisticName(f, name);
        f.ThrowIfFailed();
        // Only remembered here, so that bad fields, duplicate names and too many entries are
        // reported ahead of it.
        if (version && *version != 0) badVersion = true;
        if (!names.insert(name).second)
            throw ApiError("DuplicateStatisticName", "A statistic is named twice: " + name);
        // The narrowing loses nothing, since the range was checked before ThrowIfFailed passed.
        writes.push_back({name, static_cast<int32_t>(value), AggregationOf(name)});
    }
    c.fields.ThrowIfFailed();
    if (static_cast<int>(writes.size()) > context_.options.settings.maxStatisticsPerCall) {
        throw ApiError("StatisticCountLimitExceeded", "Too many statistics in one call");
    }
    // Statistics here never reset, so version 0 is the only version there is.
    if (badVersion) throw ApiError("StatisticVersionInvalid", "No such statistic version");
    std::string overflow;
    // All writes go to the store in one call; on false, overflow supplies the name for the
    // message.
    if (!context_.store.UpdateStatistics(c.playerId, writes, &overflow)) {
        throw ApiError("StatisticValueAggregationOverflow",
                       "The sum of " + overflow + " leaves the 32-bit range");
    }
    return ojson::object();
}

// A null set means no filter, while an empty set matches nothing.
ojson StatisticOperations::StatisticsOf(const std::string& playerId, const std::set<std::string>* names) {
    ojson list = ojson::array();
    for (const StatisticValue& s : context_.store.GetStatistics(playerId)) {
        if (names && !names->count(s.name)) continue;
        list.push_back(ojson{{"StatisticName", s.name}, {"Value", s.value}, {"Version", s.version}});
    }
    return list;
}

ojson StatisticOperations::GetPlayerStatistics(ApiCall& c) {
    const json* names = c.fields.Array("StatisticNames");
    const json* versions = c.fields.Array("StatisticNameVersions");
    c.fields.ThrowIfFailed();
    std::set<std::string> wanted;
    // When both lists are sent, StatisticNames wins and the entries of the other are not looked
    // at.
    if (names) {
        for (const json& n : *names) {
            if (!n.is_string())
                c.fields.Fail("StatisticNames", "Every statistic name must be a string.");
            else
                wanted.insert(n.get<std::string>());
        }
    } else if (versions) {
        for (const json& v : *versions) {
            if (!v.is_object()) {
                c.fields.Fail("StatisticNameVersions", "Every entry must be an object.");
                continue;
            }
            RequestFields f(v);
            std::string name = f.RequiredString("StatisticName");
            int64_t version = f.RequiredInteger("Version", 0, UINT32_MAX);
            f.ThrowIfFailed();
            // An entry asking for another version is no error; it just adds no name to the filter.
            if (version == 0) wanted.insert(name);
        }
    }
    c.fields.ThrowIfFailed();
    // The filter applies as soon as either list was sent: an empty StatisticNames gives no
    // statistics, while leaving out both lists gives all of them.
    return ojson{{"Statistics", StatisticsOf(c.playerId, names || versions ? &wanted : nullptr)}};
}

ojson StatisticOperations::GetLeaderboard(ApiCall& c) {
    // Read before ReadBoardQuery, whose ThrowIfFailed then reports a bad StartPosition together
    // with the other fields.
    int64_t start = c.fields.RequiredInteger("StartPosition", 0, INT32_MAX);
    BoardQuery q = ReadBoardQuery(c.fields);
    return Board(context_.store.Range(q.name, start, q.count), q.view, context_.options.titleId);
}

// The window holds the player and up to count/2 rows above; near the top it slides down so the
// count stays full, near the bottom it simply ends. A player without a value is shown after the
// last row with value 0.
ojson StatisticOperations::GetLeaderboardAroundPlayer(ApiCall& c) {
    std::string playerId = c.fields.String("PlayFabId").value_or("");
    BoardQuery q = ReadBoardQuery(c.fields);
    if (playerId.empty()) playerId = c.playerId;
    if (q.count == 0) {
        // The account is looked up although no row will show it, so a look-up that throws fails
        // this call as well.
        context_.Account(playerId);
        return Board({}, q.view, context_.options.titleId);
    }
    Store::Window window = context_.store.AroundPlayer(q.name, playerId, q.count);
    if (window.position) return Board(window.entries, q.view, context_.options.titleId);
    AccountRecord account = context_.Account(playerId);
    // No value yet: the player is shown after the last row with value 0, below the board's tail.
    int64_t size = context_.store.BoardSize(q.name);
    // With count 10 and 50 rows, start is 45: rows 45 to 49 are followed by the player at position
    // 50. With 3 rows, start is clamped to 0. A count of 1 leaves only the player.
    int64_t start = std::max<int64_t>(0, size - q.count / 2);
    std::vector<BoardEntry> entries = context_.store.Range(q.name, start, static_cast<int>(size - start));
    BoardEntry self;
    self.playerId = account.id;
    // Positions count from 0, so the board's size is the first place after its last row.
    self.position = static_cast<int32_t>(size);
    self.displayName = account.displayName;
    self.avatarUrl = account.avatarUrl;
    self.created = account.created;
    self.lastLogin = account.lastLogin;
    entries.push_back(self);
    return Board(entries, q.view, context_.options.titleId);
}

}  // namespace backend

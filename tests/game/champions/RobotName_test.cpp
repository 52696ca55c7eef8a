// The display names: reading the shipped list's line layout, refusing a damaged list, and naming the
// backend account once per installation with a name drawn from the list.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/champions/ChampionsRig.h"
#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "tests/engine/resources/TempAssets.h"

namespace game {
namespace {

using test::ChampionsRig;

// A run whose assets hold only the name list given (none at all when text is null).
struct NamesRig {
    // Only Error lines are kept, and the sink goes in once the whole rig stands, so whatever the
    // runtime logs while starting up is not in errors.
    explicit NamesRig(const char* text) : rig(Desc(assets, text)) {
        previousSink = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
    }
    // The old sink goes back before the members die. errors is destroyed ahead of rig, so a line
    // logged while the runtime shuts down would otherwise be written into a dead vector.
    ~NamesRig() { engine::Log::SetSink(std::move(previousSink)); }

    static engine::RuntimeDesc Desc(const engine::testing::TempAssets& assets, const char* text) {
        // A null text leaves the folder without the file, while an empty text still writes an
        // empty one; the tests tell the two apart.
        if (text) assets.Write("UserInfo.txt", text);
        engine::RuntimeDesc desc;
        desc.assetDir = assets.Dir();
        return desc;
    }
    // The names asked for so far, in order.
    std::vector<std::string> NamesSent() const {
        // LogIn clears the recorded requests, so after it this holds just what the name code sent.
        std::vector<std::string> names;
        for (const auto& r : rig.http.Requests())
            if (r.request.url == ChampionsRig::Url("UpdateUserTitleDisplayName"))
                names.push_back(nlohmann::json::parse(r.request.body)["DisplayName"].get<std::string>());
        return names;
    }
    std::string StoredName() { return rig.runtime.Store().GetString(KeysHelper::KEY_UserPlayFabName); }

    // Must stay declared above rig: members are built in this order, and Desc writes into this
    // folder while rig is being built.
    engine::testing::TempAssets assets;
    ChampionsRig rig;
    std::vector<std::string> errors;
    engine::Log::Sink previousSink;
};

TEST(RobotNameTest, TheListIsReadFromTheLinesBetweenTheFirstAndTheLast) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> names;
    };
    // A newline at the very end must not count as a line of its own, or the closing bracket would
    // no longer be the last line and would be taken for a row. Cases with and without it are mixed
    // here on purpose of covering both.
    const Case cases[] = {
        {"two lines: nothing between", "[\n]\n", {}},
        {"one object a line, commas after",
         "[\n{\"name\":\"Ann\"},\n{\"name\":\"Bob\"}\n]\n",
         {"Ann", "Bob"}},
        {"carriage returns read the same",
         "[\r\n{\"name\":\"Ann\"},\r\n{\"name\":\"Bob\"}\r\n]\r\n",
         {"Ann", "Bob"}},
        {"blank and space-only lines are skipped",
         "[\n\n{\"name\":\"Ann\"},\n   \t \n{\"name\":\"Bob\"}\n]",
         {"Ann", "Bob"}},
        {"empty, missing and null names are skipped",
         "[\n{\"name\":\"\"},\n{\"other\":1},\n{\"name\":null},\nnull,\n{\"name\":\"Ann\"}\n]",
         {"Ann"}},
        {"whatever follows the object is ignored",
         "[\n  {\"name\":\"Ann\"} , {\"name\":\"Bob\"} junk\n]",
         {"Ann"}},
        {"the first and the last line are never read",
         "{\"name\":\"First\"}\n{\"name\":\"Ann\"}\n{\"name\":\"Last\"}",
         {"Ann"}},
        {"an empty resource", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NamesRig n(c.text);
        // Each case starts a new runtime, so this also shows that the list of the case before does
        // not carry over.
        EXPECT_EQ(GameZone::RobotName(), nullptr) << "nothing before the first load";
        // An empty optional means the whole list was read without a damaged line.
        EXPECT_FALSE(GameZone::LoadLocalRobotName().has_value());
        ASSERT_NE(GameZone::RobotName(), nullptr);
        EXPECT_EQ(*GameZone::RobotName(), c.names);
    }
}

TEST(RobotNameTest, AMissingResourceGivesAnEmptyListAndNoName) {
    NamesRig n(nullptr);
    // Logged in first, so that the missing request is due to the empty list and not to a missing
    // session.
    n.rig.LogIn();
    GameZone::LoadRobotName();
    ASSERT_NE(GameZone::RobotName(), nullptr);
    EXPECT_TRUE(GameZone::RobotName()->empty());
    EXPECT_TRUE(n.NamesSent().empty());
}

TEST(RobotNameTest, ADamagedLineStopsTheReadingWithItsError) {
    struct Case {
        const char* what;
        const char* text;
        std::string message;
        std::vector<std::string> before;  // the names read before the damaged line stay
    };
    // The message is the fixed prefix and the raw line: leading spaces, the trailing comma and a
    // carriage return all stay, and only the newline is cut. In the first case Cid stands after
    // the damaged line and must not appear among the names.
    const Case cases[] = {
        {"not JSON (the line as it stood, carriage return included)",
         "[\r\n{\"name\":\"Ann\"},\r\n{\"name\": Bob}\r\n{\"name\":\"Cid\"}\r\n]\r\n",
         "parser json fail: {\"name\": Bob}\r",
         {"Ann"}},
        {"cut short",
         "[\n{\"name\":\"Ann\"},\n{\"name\":\"B\n]\n",
         "parser json fail: {\"name\":\"B",
         {"Ann"}},
        {"not a record", "[\n\"Ann\",\n]\n", "parser json fail: \"Ann\",", {}},
        {"a name that is not a text",
         "[\n{\"name\":\"Ann\"},\n  {\"name\":7}\n]\n",
         "parser json fail:   {\"name\":7}",
         {"Ann"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NamesRig n(c.text);
        std::optional<RobotNameError> error = GameZone::LoadLocalRobotName();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message, c.message);
        EXPECT_FALSE(error->cause.empty()) << "the reader's complaint comes with it";
        // The list exists even after an error, so it can be read here without a null check.
        EXPECT_EQ(*GameZone::RobotName(), c.before);
    }
}

TEST(RobotNameTest, ADamagedListIsLoggedAndNoNameIsAskedFor) {
    NamesRig n("[\n{\"name\":\"Ann\"},\n{oops}\n{\"name\":\"Bob\"}\n]\n");
    n.rig.LogIn();
    GameZone::LoadRobotName();
    EXPECT_TRUE(n.NamesSent().empty());
    ASSERT_EQ(n.errors.size(), 1u);
    // rfind with position 0 matches only at the start of the line, so more text may follow the
    // message in the log.
    EXPECT_EQ(n.errors[0].rfind("parser json fail: {oops}", 0), 0u) << n.errors[0];
    EXPECT_EQ(n.StoredName(), "");
}

// The draw covers the indices 0 to size - 2: with three names that is 0 or 1, so Cid never goes
// out. A single name has to be handled apart, since that range would be empty.
TEST(RobotNameTest, TheLastNameIsDrawnOnlyWhenItIsTheOnlyOne) {
    {
        NamesRig n("[\n{\"name\":\"Ann\"},\n{\"name\":\"Bob\"},\n{\"name\":\"Cid\"}\n]\n");
        n.rig.LogIn();
        // No answer comes, so the key stays empty and every call draws again from the list read once.
        for (int i = 0; i < 64; ++i) GameZone::LoadRobotName();
        const std::vector<std::string> sent = n.NamesSent();
        ASSERT_EQ(sent.size(), 64u);
        // Comparing whole sets asks for both names to turn up as well as for Cid to stay out. With
        // even draws, 64 tries miss one of the two about once in 2^63 runs.
        EXPECT_EQ(std::set<std::string>(sent.begin(), sent.end()), (std::set<std::string>{"Ann", "Bob"}));
    }
    {
        NamesRig n("[\n{\"name\":\"Solo\"}\n]\n");
        n.rig.LogIn();
        GameZone::LoadRobotName();
        EXPECT_EQ(n.NamesSent(), std::vector<std::string>{"Solo"});
    }
}

TEST(RobotNameTest, TheAcceptedNameIsStoredAndLaterStartsSendNothing) {
    NamesRig n("[\n{\"name\":\"Solo\"}\n]\n");
    n.rig.LogIn();
    GameZone::LoadRobotName();
    EXPECT_EQ(n.StoredName(), "") << "not before the backend accepts it";
    // The request is already waiting when its answer is queued; the next frame delivers it.
    n.rig.http.QueueResponse(ChampionsRig::Url("UpdateUserTitleDisplayName"),
                             ChampionsRig::Ok({{"DisplayName", "Solo"}}));
    n.rig.Frames(1);
    EXPECT_EQ(n.StoredName(), "Solo");
    GameZone::LoadRobotName();
    // Still the one request from before: the stored name ends the second call early.
    EXPECT_EQ(n.NamesSent().size(), 1u);
}

TEST(RobotNameTest, ANameSetOnAnEarlierRunIsKeptWithoutReadingTheList) {
    NamesRig n("[\n{\"name\":\"Solo\"}\n]\n");
    n.rig.runtime.Store().SetString(KeysHelper::KEY_UserPlayFabName, "Earlier");
    n.rig.LogIn();
    GameZone::LoadRobotName();
    EXPECT_TRUE(n.NamesSent().empty());
    // A null list, not an empty one, proves that the file was never opened for reading names.
    EXPECT_EQ(GameZone::RobotName(), nullptr);
    EXPECT_EQ(n.StoredName(), "Earlier");
}

TEST(RobotNameTest, ANameTakenByAnotherPlayerGivesWayToTheNextAndThatOneIsStored) {
    NamesRig n("[\n{\"name\":\"Ann\"},\n{\"name\":\"Bob\"},\n{\"name\":\"Cid\"}\n]\n");
    n.rig.LogIn();
    GameZone::LoadRobotName();
    const std::string first = n.NamesSent().at(0);
    // The first name is Ann or Bob, as the last is not drawn, and the successor is the one after
    // it in the list. Cid can therefore still be reached by moving on from Bob.
    const std::string next = first == "Ann" ? "Bob" : "Cid";
    engine::HttpResponse taken;
    taken.status = 400;
    taken.body = R"({"code":400,"status":"BadRequest","error":"NameNotAvailable","errorCode":1058})";
    // Refused as taken five times (each retry after its pause), then the next name goes out.
    for (int i = 0; i < 5; ++i) {
        n.rig.http.QueueResponse(ChampionsRig::Url("UpdateUserTitleDisplayName"), taken);
        // 360 frames are six seconds, long enough for the pause before a retry to run out, so the
        // next request is waiting before the next refusal is queued.
        n.rig.Frames(6 * 60);
    }
    const std::vector<std::string> sent = n.NamesSent();
    // One request from the call and one after each of the five refusals. The first four refusals
    // repeat the same name, indices 1 to 4, and the fifth moves on at index 5.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[4], first);
    EXPECT_EQ(sent[5], next);
    n.rig.http.QueueResponse(ChampionsRig::Url("UpdateUserTitleDisplayName"),
                             ChampionsRig::Ok({{"DisplayName", next}}));
    n.rig.Frames(1);
    // What is stored is the name the backend accepted, not the one drawn first.
    EXPECT_EQ(n.StoredName(), next);
}

TEST(RobotNameTest, TheShippedListHoldsEnoughUsableNames) {
    ChampionsRig rig;  // the game's own assets
    ASSERT_FALSE(GameZone::LoadLocalRobotName().has_value());
    const std::vector<std::string>& names = *GameZone::RobotName();
    EXPECT_GE(names.size(), 500u);
    // A set drops repeats, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "no name twice";
    for (const std::string& name : names) {
        // size() counts bytes, so a name with accented letters in UTF-8 reaches the upper limit
        // with fewer than 25 letters.
        EXPECT_GE(name.size(), 3u) << name;
        EXPECT_LE(name.size(), 25u) << name;
    }
}

}  // namespace
}  // namespace game

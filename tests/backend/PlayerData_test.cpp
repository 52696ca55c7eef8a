// User data, title data, virtual currency and player events.
#include <filesystem>
#include <fstream>

#include "BackendTestSupport.h"

namespace backend::test {
namespace {

// Each test runs once per backend kind, with the kind as its parameter. Players come from
// H().Login, and their ticket goes with each H().Call. Replies are then checked through Data() on
// success and Error() on refusal.
class PlayerDataTest : public BackendTest {};

TEST_P(PlayerDataTest, UserDataWritesDeletesAndVersions) {
    Player p = H().Login("me");
    Player other = H().Login("other");
    Reply first = H().Call("UpdateUserData", {{"Data", {{"coins", "10"}, {" level ", "3"}}}}, p.ticket);
    ASSERT_EQ(first.status, 200) << first.body.dump();
    // The version counts update calls, not keys: this call wrote two keys and moved it to 1.
    EXPECT_EQ(first.Data()["DataVersion"], 1);
    // Permission applies to the keys written in the same call. The two earlier keys stay Private,
    // as the checks below show.
    Reply pub =
        H().Call("UpdateUserData", {{"Data", {{"badge", "gold"}}}, {"Permission", "Public"}}, p.ticket);
    EXPECT_EQ(pub.Data()["DataVersion"], 2);

    Reply own = H().Call("GetUserData", json::object(), p.ticket);
    const json& data = own.Data()["Data"];
    EXPECT_EQ(data.size(), 3u);
    EXPECT_EQ(data["coins"]["Value"], "10");
    EXPECT_EQ(data["level"]["Value"], "3");  // the key was trimmed
    EXPECT_EQ(data["coins"]["Permission"], "Private");
    EXPECT_EQ(data["badge"]["Permission"], "Public");
    EXPECT_TRUE(data["coins"].contains("LastUpdated"));
    EXPECT_EQ(own.Data()["DataVersion"], 2);

    // Another player sees only the public keys.
    Reply seen = H().Call("GetUserData", {{"PlayFabId", p.id}}, other.ticket);
    // Private keys are left out of the answer without an error, so the caller gets one key out of
    // three.
    EXPECT_EQ(seen.Data()["Data"].size(), 1u);
    EXPECT_TRUE(seen.Data()["Data"].contains("badge"));

    // A null value deletes its key, KeysToRemove deletes the listed ones, others stay.
    Reply del =
        H().Call("UpdateUserData", {{"Data", {{"coins", nullptr}}}, {"KeysToRemove", {"badge"}}}, p.ticket);
    // Both ways of deleting in one call still make a single step, from 2 to 3.
    EXPECT_EQ(del.Data()["DataVersion"], 3);
    Reply after = H().Call("GetUserData", json::object(), p.ticket);
    EXPECT_EQ(after.Data()["Data"].size(), 1u);
    EXPECT_TRUE(after.Data()["Data"].contains("level"));

    // Keys filter and "only if changed".
    EXPECT_EQ(H().Call("GetUserData", {{"Keys", {"nope"}}}, p.ticket).Data()["Data"].size(), 0u);
    // The caller already holds version 3, so the data comes back empty while the version is still
    // reported. With 2, just below, the one remaining key is returned.
    Reply unchanged = H().Call("GetUserData", {{"IfChangedFromDataVersion", 3}}, p.ticket);
    EXPECT_EQ(unchanged.Data()["Data"].size(), 0u);
    EXPECT_EQ(unchanged.Data()["DataVersion"], 3);
    EXPECT_EQ(H().Call("GetUserData", {{"IfChangedFromDataVersion", 2}}, p.ticket).Data()["Data"].size(), 1u);
    // An unknown player is an error, not an empty set of data.
    EXPECT_EQ(H().Call("GetUserData", {{"PlayFabId", "0000000000000000"}}, p.ticket).Error(),
              "AccountNotFound");
}

TEST_P(PlayerDataTest, TitleDataComesFromTheDataDirectory) {
    Player p = H().Login("me");
    // No title data file has been written yet, and that counts as an empty object, not as a
    // failure.
    EXPECT_EQ(H().Call("GetTitleData", json::object(), p.ticket).Data()["Data"], json::object());
    {
        // The inner block closes the stream, and so flushes the file, before the next call reads
        // it.
        std::ofstream out(H().DataDir() + "/title_data.json");
        out << R"({"motd":"hello","limits":{"max":3}})";
    }
    // The override label is accepted here and the plain title data still comes back.
    Reply all = H().Call("GetTitleData", {{"OverrideLabel", "title_data_override"}}, p.ticket);
    EXPECT_EQ(all.Data()["Data"]["motd"], "hello");
    EXPECT_EQ(all.Data()["Data"]["limits"], R"({"max":3})");  // non-text values arrive as JSON text
    EXPECT_EQ(H().Call("GetTitleData", {{"Keys", {"motd"}}}, p.ticket).Data()["Data"].size(), 1u);
    {
        std::ofstream out(H().DataDir() + "/title_data.json");
        out << R"({"motd":"changed!"})";
    }
    // The file was replaced while the server kept running, and the new text must show without a
    // restart or a new login.
    EXPECT_EQ(H().Call("GetTitleData", json::object(), p.ticket).Data()["Data"]["motd"], "changed!");
}

TEST_P(PlayerDataTest, VirtualCurrencyIsOffForClientsByDefault) {
    Player p = H().Login("me");
    // The settings are left at their defaults here. The next test turns on clientVirtualCurrency
    // and the same operation works.
    Reply r = H().Call("AddUserVirtualCurrency", {{"VirtualCurrency", "GC"}, {"Amount", 5}}, p.ticket);
    EXPECT_EQ(r.Error(), "APINotEnabledForGameClientAccess");
    EXPECT_EQ(r.body["errorCode"], 1082);
}

// One step of the currency test. An empty error means the step must succeed; otherwise change and
// balance are not read. The amount is 64 bits wide, while the expected results are held in 32
// bits.
struct CurrencyCase {
    const char* what;
    const char* operation;
    const char* code;
    int64_t amount;
    // The change is what was really applied, with its sign: subtracting 20 gives -20, and adding
    // 100 with room for 70 gives 70.
    int32_t change, balance;  // expected, when no error
    const char* error;
};

// The steps share one player and each starts from the balance the last one left, so their order
// matters: 100, 150, 130, -70, -70, then INT32_MAX - 70, INT32_MAX, and INT32_MAX again. A balance
// may go below zero but stops at the 32-bit maximum instead of wrapping round.
TEST_P(PlayerDataTest, VirtualCurrencySteps) {
    TitleSettings settings;
    settings.clientVirtualCurrency = true;
    // 100 is the initial balance of GC, which is why the first step, adding 50, must report 150.
    // XX is not in this list, so a later step gets InvalidVirtualCurrency.
    settings.currencies = {{"GC", 100}};
    H().Configure(settings);
    Player p = H().Login("me");
    const CurrencyCase steps[] = {
        {"add to the initial balance", "AddUserVirtualCurrency", "GC", 50, 50, 150, ""},
        {"subtract", "SubtractUserVirtualCurrency", "GC", 20, -20, 130, ""},
        {"subtract below zero", "SubtractUserVirtualCurrency", "GC", 200, -200, -70, ""},
        {"add zero", "AddUserVirtualCurrency", "GC", 0, 0, -70, ""},
        {"add the largest amount", "AddUserVirtualCurrency", "GC", INT32_MAX, INT32_MAX, INT32_MAX - 70, ""},
        {"up to the cap, the excess dropped", "AddUserVirtualCurrency", "GC", 100, 70, INT32_MAX, ""},
        {"nothing more fits", "AddUserVirtualCurrency", "GC", 5, 0, INT32_MAX, ""},
        {"unknown code", "AddUserVirtualCurrency", "XX", 5, 0, 0, "InvalidVirtualCurrency"},
        {"negative amount", "AddUserVirtualCurrency", "GC", -5, 0, 0, "InvalidParams"},
    };
    for (const CurrencyCase& c : steps) {
        SCOPED_TRACE(c.what);
        Reply r = H().Call(c.operation, {{"VirtualCurrency", c.code}, {"Amount", c.amount}}, p.ticket);
        // Tests the first character, so an empty string counts as no error expected.
        if (*c.error) {
            EXPECT_EQ(r.Error(), c.error);
            continue;
        }
        ASSERT_EQ(r.status, 200) << r.body.dump();
        EXPECT_EQ(r.Data()["BalanceChange"], c.change);
        EXPECT_EQ(r.Data()["Balance"], c.balance);
        EXPECT_EQ(r.Data()["PlayFabId"], p.id);
        EXPECT_EQ(r.Data()["VirtualCurrency"], c.code);
    }
}

TEST_P(PlayerDataTest, EventsAreAppendedAsJsonLines) {
    Player p = H().Login("me");
    Reply a =
        H().Call("WritePlayerEvent",
                 {{"EventName", "player_merged_block"}, {"Body", {{"level", "12"}, {"n", 3}}}}, p.ticket);
    ASSERT_EQ(a.status, 200) << a.body.dump();
    Reply b =
        H().Call("WritePlayerEvent",
                 {{"EventName", "player_opened_panel"}, {"Timestamp", "2024-05-01T10:00:00Z"}}, p.ticket);
    ASSERT_EQ(b.status, 200);
    EXPECT_NE(a.Data()["EventId"], b.Data()["EventId"]);

    // The harness clock reads 2023-11-14 UTC: the day names the file.
    std::ifstream in(H().DataDir() + "/events-2023-11-14.jsonl");
    std::vector<json> lines;
    // Each line has to be a complete JSON value by itself; parse throws on a broken one and the
    // test fails.
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["EventName"], "player_merged_block");
    EXPECT_EQ(lines[0]["Body"]["n"], 3);
    EXPECT_EQ(lines[0]["PlayFabId"], p.id);
    // The id given to the client is the one written to the file, so an answer can be matched to
    // its line.
    EXPECT_EQ(lines[0]["EventId"], a.Data()["EventId"]);
    // The time was sent without a fraction and is kept in one form, with milliseconds.
    EXPECT_EQ(lines[1]["Timestamp"], "2024-05-01T10:00:00.000Z");

    // A bad event name has its own error, while a Body that is not an object and a Timestamp that
    // is not a date both give InvalidParams.
    EXPECT_EQ(H().Call("WritePlayerEvent", {{"EventName", "bad name!"}}, p.ticket).Error(),
              "InvalidEventField");
    EXPECT_EQ(H().Call("WritePlayerEvent", {{"EventName", "ok_name"}, {"Body", "text"}}, p.ticket).Error(),
              "InvalidParams");
    EXPECT_EQ(H().Call("WritePlayerEvent", {{"EventName", "ok_name"}, {"Timestamp", "yesterday"}}, p.ticket)
                  .Error(),
              "InvalidParams");
}

// Without this line the parameterised tests above would have no values to run with. A new kind
// returned by BackendKinds() is covered with no change here.
INSTANTIATE_TEST_SUITE_P(Backends, PlayerDataTest, ::testing::ValuesIn(BackendKinds()));

}  // namespace
}  // namespace backend::test

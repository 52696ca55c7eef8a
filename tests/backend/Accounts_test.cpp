// Logins, registration, credentials, display names and the profile fields.
#include "BackendTestSupport.h"
#include "backend/Crypto.h"

namespace backend::test {
namespace {

// Each TEST_P below runs once for every value from BackendKinds(), so an expectation has to hold
// for all of those backends, not just one.
class AccountsTest : public BackendTest {
protected:
    // Works on a copy of the fields, so a case table can be passed in unchanged, and fills in the
    // title id that the tables leave out. No ticket is sent, as registering needs no earlier
    // login.
    Reply Register(const json& fields) {
        json body = fields;
        body["TitleId"] = H().Title();
        return H().Call("RegisterPlayFabUser", body);
    }
};

TEST_P(AccountsTest, DeviceLoginCreatesOnceAndRemembersTheLastLogin) {
    const std::string title = H().Title();
    // Without CreateAccount an unknown device is refused. The refusal must not leave an account
    // behind either, or the next call would report NewlyCreated as false.
    Reply unknown = H().Call("LoginWithAndroidDeviceID", {{"TitleId", title}, {"AndroidDeviceId", "phone"}});
    EXPECT_EQ(unknown.Error(), "AccountNotFound");

    Reply first = H().Call("LoginWithAndroidDeviceID",
                           {{"TitleId", title}, {"AndroidDeviceId", "phone"}, {"CreateAccount", true}});
    ASSERT_EQ(first.status, 200);
    const json& d = first.Data();
    EXPECT_TRUE(d["NewlyCreated"].get<bool>());
    // There is no earlier login to report yet, so the field is absent rather than null or zero.
    EXPECT_FALSE(d.contains("LastLoginTime"));
    EXPECT_EQ(d["PlayFabId"].get<std::string>().size(), 16u);
    EXPECT_EQ(d["EntityToken"]["Entity"]["Type"], "title_player_account");
    int64_t expires = 0;
    ASSERT_TRUE(ParseIsoTime(d["EntityToken"]["TokenExpiration"], &expires));
    // Times are in milliseconds, so a day is 24 * 3600 * 1000 = 86,400,000. The comparison is
    // exact and relies on the harness clock standing still since the login.
    EXPECT_EQ(expires, H().Now() + 24LL * 3600 * 1000);

    // Read before the clock moves: the second login must report the time of the login before it,
    // not its own, which is 5000 ms later.
    int64_t firstLogin = H().Now();
    H().Advance(5000);
    Reply second = H().Call("LoginWithAndroidDeviceID",
                            {{"TitleId", title}, {"AndroidDeviceId", "phone"}, {"CreateAccount", true}});
    EXPECT_FALSE(second.Data()["NewlyCreated"].get<bool>());
    EXPECT_EQ(second.Data()["PlayFabId"], d["PlayFabId"]);
    EXPECT_NE(second.Data()["SessionTicket"], d["SessionTicket"]);
    EXPECT_EQ(second.Data()["LastLoginTime"], FormatIsoTime(firstLogin));
    // Both tickets stay valid until they expire.
    EXPECT_EQ(H().Call("GetTitleData", json::object(), d["SessionTicket"]).status, 200);
}

TEST_P(AccountsTest, DeviceLoginNeedsADevice) {
    // CreateAccount does not make up for a missing device id. The error details are keyed by the
    // name of the offending field.
    Reply r = H().Call("LoginWithAndroidDeviceID", {{"TitleId", H().Title()}, {"CreateAccount", true}});
    EXPECT_EQ(r.Error(), "InvalidParams");
    EXPECT_TRUE(r.body["errorDetails"].contains("AndroidDeviceId"));
}

TEST_P(AccountsTest, RegistrationAndEmailLogin) {
    Reply reg =
        Register({{"Username", "Orbiter7"}, {"Email", "Pilot@Example.com"}, {"Password", "secret-pass"}});
    ASSERT_EQ(reg.status, 200) << reg.body.dump();
    EXPECT_EQ(reg.Data()["Username"], "Orbiter7");
    EXPECT_FALSE(reg.Data().contains("NewlyCreated"));
    EXPECT_TRUE(reg.Data().contains("EntityToken"));

    // Captures by reference and returns the raw reply, so the same call serves both the accepted
    // and the refused logins.
    auto login = [&](const std::string& email, const std::string& password) {
        return H().Call("LoginWithEmailAddress",
                        {{"TitleId", H().Title()}, {"Email", email}, {"Password", password}});
    };
    Reply ok = login("pilot@example.com", "secret-pass");  // addresses compare without case
    ASSERT_EQ(ok.status, 200) << ok.body.dump();
    EXPECT_EQ(ok.Data()["PlayFabId"], reg.Data()["PlayFabId"]);
    EXPECT_FALSE(ok.Data()["NewlyCreated"].get<bool>());
    // A wrong password and an unknown address give the same error, so the reply does not reveal
    // whether an address has an account.
    EXPECT_EQ(login("pilot@example.com", "wrong-pass").Error(), "InvalidEmailOrPassword");
    EXPECT_EQ(login("nobody@example.com", "secret-pass").Error(), "InvalidEmailOrPassword");

    // The password is kept only as a salted hash.
    std::optional<AccountRecord> stored = H().GetStore().FindAccount(AccountKey::Email, "pilot@example.com");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->passwordHash.find("secret-pass"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // "starts with" test.
    EXPECT_EQ(stored->passwordHash.rfind("pbkdf2-sha256$", 0), 0u);
}

struct RegisterCase {
    const char* what;
    json fields;
    const char* error;
};

TEST_P(AccountsTest, RegistrationRefusals) {
    // This account supplies the names the first three rows collide with. Its six-character
    // password is accepted, which with the five-character row below pins the lower limit.
    ASSERT_EQ(Register({{"Username", "taken"},
                        {"Email", "taken@example.com"},
                        {"Password", "123456"},
                        {"DisplayName", "Taken Name"}})
                  .status,
              200);
    // Each row breaks one rule and keeps its other fields acceptable, so the error can have only
    // one cause. "TAKEN" against "taken" shows that usernames compare without case. A username of
    // 2 or 21 characters gives InvalidUsername, while a space in one gives InvalidParams.
    const RegisterCase cases[] = {
        {"username taken",
         {{"Username", "TAKEN"}, {"Email", "new@example.com"}, {"Password", "123456"}},
         "UsernameNotAvailable"},
        {"email taken",
         {{"Username", "fresh"}, {"Email", "taken@example.com"}, {"Password", "123456"}},
         "EmailAddressNotAvailable"},
        {"display name taken",
         {{"Username", "fresh"},
          {"Email", "new@example.com"},
          {"Password", "123456"},
          {"DisplayName", "Taken Name"}},
         "NameNotAvailable"},
        {"username too short",
         {{"Username", "ab"}, {"Email", "new@example.com"}, {"Password", "123456"}},
         "InvalidUsername"},
        {"username too long",
         {{"Username", std::string(21, 'a')}, {"Email", "new@example.com"}, {"Password", "123456"}},
         "InvalidUsername"},
        {"username with a symbol",
         {{"Username", "bad name"}, {"Email", "new@example.com"}, {"Password", "123456"}},
         "InvalidParams"},
        {"password too short",
         {{"Username", "fresh"}, {"Email", "new@example.com"}, {"Password", "12345"}},
         "InvalidPassword"},
        {"password too long",
         {{"Username", "fresh"}, {"Email", "new@example.com"}, {"Password", std::string(101, 'p')}},
         "InvalidPassword"},
        {"bad email",
         {{"Username", "fresh"}, {"Email", "not-an-address"}, {"Password", "123456"}},
         "InvalidEmailAddress"},
        {"both required by default", {{"Username", "fresh"}, {"Password", "123456"}}, "InvalidParams"},
        {"no password", {{"Username", "fresh"}, {"Email", "new@example.com"}}, "InvalidParams"},
        {"display name too short",
         {{"Username", "fresh"}, {"Email", "new@example.com"}, {"Password", "123456"}, {"DisplayName", "ab"}},
         "InvalidParams"},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Register(c.fields).Error(), c.error);
    }
    // None of the refused calls made an account.
    EXPECT_FALSE(H().GetStore().FindAccount(AccountKey::Username, "fresh"));
    // Looked up separately from the username, so an address left reserved by a refused call would
    // be noticed too.
    EXPECT_FALSE(H().GetStore().FindAccount(AccountKey::Email, "new@example.com"));
    // Either one is enough when asked.
    EXPECT_EQ(
        Register({{"Username", "fresh"}, {"Password", "123456"}, {"RequireBothUsernameAndEmail", false}})
            .status,
        200);
}

TEST_P(AccountsTest, AddUsernamePasswordLinksOnce) {
    Player p = H().Login("device");
    Player other = H().Login("device-2");
    json fields = {{"Username", "Linker"}, {"Email", "link@example.com"}, {"Password", "hunter22"}};
    // The ticket decides which account gets the credentials; the body does not name one.
    Reply added = H().Call("AddUsernamePassword", fields, p.ticket);
    ASSERT_EQ(added.status, 200) << added.body.dump();
    EXPECT_EQ(added.Data()["Username"], "Linker");
    // The username and address are taken by now as well, so this also fixes the order: an account
    // that already has credentials hears that first.
    EXPECT_EQ(H().Call("AddUsernamePassword", fields, p.ticket).Error(), "AccountAlreadyLinked");
    // Both the username and the address clash here and the username is the one reported, which is
    // why the next call needs a new username to reach the address check.
    EXPECT_EQ(H().Call("AddUsernamePassword", fields, other.ticket).Error(), "UsernameNotAvailable");
    EXPECT_EQ(H().Call("AddUsernamePassword",
                       {{"Username", "Other1"}, {"Email", "link@example.com"}, {"Password", "hunter22"}},
                       other.ticket)
                  .Error(),
              "EmailAddressNotAvailable");
    Reply login =
        H().Call("LoginWithEmailAddress",
                 {{"TitleId", H().Title()}, {"Email", "link@example.com"}, {"Password", "hunter22"}});
    // The email login lands on the account the device login made, so the credentials were linked
    // to it and no second account appeared.
    EXPECT_EQ(login.Data()["PlayFabId"], p.id);
}

struct NameCase {
    const char* what;
    std::string name;
    const char* error;  // empty: accepted
};

TEST_P(AccountsTest, DisplayNameRules) {
    Player holder = H().Login("holder");
    ASSERT_EQ(H().Call("UpdateUserTitleDisplayName", {{"DisplayName", "Held Name"}}, holder.ticket).status,
              200);
    // The limits are tested from both sides: 3 and 25 characters pass, 2 and 26 fail. The NUL case
    // gives its length of 8 explicitly, since building the string from the bare literal would stop
    // at "Bad" and test nothing but a valid name. The C1 case is U+0085 in its two-byte UTF-8
    // form, so a check of single ASCII bytes would miss it.
    const NameCase cases[] = {
        {"three characters", "Abc", ""},
        {"twenty-five characters", std::string(25, 'n'), ""},
        {"twenty-five characters of two bytes each",
         [] {
             std::string s;
             // One accented letter in UTF-8. The result is 25 characters but 50 bytes, so a limit
             // that counted bytes would refuse it.
             for (int i = 0; i < 25; ++i) s += "\xC3\xA9";
             return s;
         }(),
         ""},
        {"two characters", "Ab", "InvalidParams"},
        {"twenty-six characters", std::string(26, 'n'), "InvalidParams"},
        {"a line feed", "Bad\nName", "InvalidParams"},
        {"a tab", "Bad\tName", "InvalidParams"},
        {"a NUL", std::string("Bad\0Name", 8), "InvalidParams"},
        {"a C1 control", "Bad\xC2\x85Name", "InvalidParams"},
        {"held by someone else", "Held Name", "NameNotAvailable"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row logs in from its own device, so the player starts without a display name and
        // the check for an empty one after a refusal means something.
        Player p = H().Login(std::string("p-") + c.what);
        Reply r = H().Call("UpdateUserTitleDisplayName", {{"DisplayName", c.name}}, p.ticket);
        // True when the error text is not empty, that is, for the rows that expect a refusal.
        if (*c.error) {
            EXPECT_EQ(r.Error(), c.error);
            EXPECT_TRUE(H().GetStore().FindAccount(AccountKey::Id, p.id)->displayName.empty());
        } else {
            EXPECT_EQ(r.status, 200) << r.body.dump();
            EXPECT_EQ(r.Data()["DisplayName"], c.name);
            // Setting one's own name again is fine.
            EXPECT_EQ(H().Call("UpdateUserTitleDisplayName", {{"DisplayName", c.name}}, p.ticket).status,
                      200);
        }
    }
}

TEST_P(AccountsTest, DuplicateNamesWhenTheTitleAllowsThem) {
    TitleSettings settings;
    // With unique names in force the second player would get NameNotAvailable, as the last row of
    // DisplayNameRules does.
    settings.uniqueDisplayNames = false;
    H().Configure(settings);
    Player a = H().Login("a");
    Player b = H().Login("b");
    EXPECT_EQ(H().Call("UpdateUserTitleDisplayName", {{"DisplayName", "Twin"}}, a.ticket).status, 200);
    EXPECT_EQ(H().Call("UpdateUserTitleDisplayName", {{"DisplayName", "Twin"}}, b.ticket).status, 200);
}

TEST_P(AccountsTest, AccountInfoOwnAndOthers) {
    Reply reg = H().Call("RegisterPlayFabUser", {{"TitleId", H().Title()},
                                                 {"Username", "Lookup"},
                                                 {"Email", "look@example.com"},
                                                 {"Password", "123456"},
                                                 {"DisplayName", "Looker"}});
    std::string id = reg.Data()["PlayFabId"];
    // A second account does the asking, so the queries below are about somebody else.
    Player me = H().Login("me");

    Reply own = H().Call("GetAccountInfo", json::object(), me.ticket);
    ASSERT_EQ(own.status, 200);
    EXPECT_EQ(own.Data()["AccountInfo"]["PlayFabId"], me.id);
    // The name given to Login doubles as the Android device id.
    EXPECT_EQ(own.Data()["AccountInfo"]["AndroidDeviceInfo"]["AndroidDeviceId"], "me");
    EXPECT_TRUE(own.Data()["AccountInfo"].contains("PrivateInfo"));
    EXPECT_EQ(own.Data()["AccountInfo"]["TitleInfo"]["TitlePlayerAccount"]["Id"], me.entityId);
    EXPECT_FALSE(own.Data()["AccountInfo"]["TitleInfo"]["isBanned"].get<bool>());

    // Each query identifies the account by a single key. The username is sent as "lookup" although
    // it was registered as "Lookup", so case must not matter.
    for (const json& query : {json{{"PlayFabId", id}}, json{{"Username", "lookup"}},
                              json{{"Email", "look@example.com"}}, json{{"TitleDisplayName", "Looker"}}}) {
        SCOPED_TRACE(query.dump());
        Reply other = H().Call("GetAccountInfo", query, me.ticket);
        ASSERT_EQ(other.status, 200) << other.body.dump();
        EXPECT_EQ(other.Data()["AccountInfo"]["PlayFabId"], id);
        EXPECT_EQ(other.Data()["AccountInfo"]["TitleInfo"]["DisplayName"], "Looker");
        // PrivateInfo is for the account's owner only; the same call on the caller's own account
        // had it.
        EXPECT_FALSE(other.Data()["AccountInfo"].contains("PrivateInfo"));
    }
    // Has the 16-character length of a real id but belongs to no account, so the lookup itself has
    // to fail.
    EXPECT_EQ(H().Call("GetAccountInfo", {{"PlayFabId", "FFFFFFFFFFFFFFFF"}}, me.ticket).Error(),
              "AccountNotFound");
}

TEST_P(AccountsTest, ContactEmailAndAvatar) {
    Player p = H().Login("d");
    EXPECT_EQ(H().Call("AddOrUpdateContactEmail", {{"EmailAddress", "bad"}}, p.ticket).Error(),
              "InvalidEmailAddress");
    EXPECT_EQ(H().Call("AddOrUpdateContactEmail", {{"EmailAddress", "a@b.co"}}, p.ticket).status, 200);
    // The second address replaces the first instead of being refused or added beside it.
    EXPECT_EQ(H().Call("AddOrUpdateContactEmail", {{"EmailAddress", "c@d.co"}}, p.ticket).status, 200);
    EXPECT_EQ(H().GetStore().FindAccount(AccountKey::Id, p.id)->contactEmail, "c@d.co");
    EXPECT_EQ(H().Call("UpdateAvatarUrl", {{"ImageUrl", "https://x.test/a.png"}}, p.ticket).status, 200);
    // An empty string is a valid value that clears the avatar, whereas leaving the field out, as
    // in the last call, is an error.
    EXPECT_EQ(H().Call("UpdateAvatarUrl", {{"ImageUrl", ""}}, p.ticket).status, 200);
    EXPECT_TRUE(H().GetStore().FindAccount(AccountKey::Id, p.id)->avatarUrl.empty());
    EXPECT_EQ(H().Call("UpdateAvatarUrl", json::object(), p.ticket).Error(), "InvalidParams");
}

struct LanguageCase {
    const char* what;
    json body;
    // Holds the expected OperationResult when the call succeeds and the expected error when it
    // does not.
    const char* outcome;  // or an error name
    // Compared only after a successful reply; the 0 in the refused rows is never looked at.
    int version;
};

TEST_P(AccountsTest, ProfileLanguageSteps) {
    Player p = H().Login("d");
    // Run in order: each step starts from the state the one before left.
    const LanguageCase steps[] = {
        {"first language", {{"Language", "en"}}, "Created", 1},
        {"same again", {{"Language", "en"}}, "None", 1},
        {"change", {{"Language", "ja"}, {"ExpectedVersion", 1}}, "Updated", 2},
        {"stale expected version",
         {{"Language", "de"}, {"ExpectedVersion", 1}},
         "EntityProfileVersionMismatch",
         0},
        {"bare zh is not supported", {{"Language", "zh"}}, "InvalidParams", 0},
        {"zh with a script is", {{"Language", "zh-Hans"}}, "Updated", 3},
        {"not a code", {{"Language", "English"}}, "InvalidParams", 0},
        {"someone else's entity",
         {{"Language", "fr"}, {"Entity", {{"Id", "0000000000000000"}, {"Type", "title_player_account"}}}},
         "NotAuthorized",
         0},
        {"null deletes", {{"Language", nullptr}}, "Deleted", 4},
        {"deleting nothing", {{"Language", nullptr}}, "None", 4},
    };
    // The version rises only on a real change: 1 when created, still 1 for the same language, 2
    // for "ja", 3 for "zh-Hans", 4 on deletion and still 4 when there is nothing to delete.
    // Refused steps leave it alone, which is why "zh-Hans" gives 3 although two refusals came
    // after "ja".
    for (const LanguageCase& c : steps) {
        SCOPED_TRACE(c.what);
        // This call is authorised by the entity token, not by the session ticket the other calls
        // here use.
        Reply r = H().Call("Profile/SetProfileLanguage", c.body, p.entityToken);
        // Branching on the actual status hides no mismatch: if a row meant to fail succeeds, its
        // error name is compared with OperationResult and the test fails, and the reverse holds
        // too.
        if (r.status == 200) {
            EXPECT_EQ(r.Data()["OperationResult"], c.outcome);
            EXPECT_EQ(r.Data()["VersionNumber"], c.version);
        } else {
            EXPECT_EQ(r.Error(), c.outcome);
        }
    }
    // Naming one's own entity explicitly is allowed, unlike the foreign one in the table. The
    // language was deleted above, so setting it again counts as "Created" and not "Updated".
    Reply own =
        H().Call("Profile/SetProfileLanguage",
                 {{"Language", "fr"}, {"Entity", {{"Id", p.entityId}, {"Type", "title_player_account"}}}},
                 p.entityToken);
    EXPECT_EQ(own.Data()["OperationResult"], "Created");
}

// TEST_P bodies run only through an instantiation. A new backend kind joins all of these tests by
// being returned from BackendKinds().
INSTANTIATE_TEST_SUITE_P(Backends, AccountsTest, ::testing::ValuesIn(BackendKinds()));

}  // namespace
}  // namespace backend::test

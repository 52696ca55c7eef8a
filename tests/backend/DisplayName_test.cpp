// Display names: the tidied form players see, the key names are compared by, and uniqueness on
// that key in both stores.
#include "backend/DisplayName.h"

#include <sqlite3.h>

#include "BackendTestSupport.h"

namespace backend::test {
namespace {

// For a refused name only the problem is compared; the two fields after it are then placeholders.
struct NormalizeCase {
    const char* what;
    std::string raw;
    NameProblem problem;
    const char* shown;    // when accepted
    bool sameAsChampion;  // when accepted: compares equal to "Champion"
};

TEST(DisplayName, NormalizedFormAndKey) {
    // The reference key comes from the function itself, so the test fixes which names are equal
    // without fixing how a key is spelled.
    const std::string champion = NormalizeDisplayName("Champion").key;
    // The shown form and the key part ways here. Full-width or Cyrillic letters stay as typed in
    // the shown form, while the key folds them to match Champion. Trimming, collapsing of spaces
    // and composing of accents do change the shown form: a space, a no-break space and two more
    // spaces become one plain space. Characters that draw nothing are refused as Invisible rather
    // than removed, but a variation selector after an emoji is allowed.
    const NormalizeCase cases[] = {
        {"the name itself", "Champion", NameProblem::None, "Champion", true},
        {"other case", "champion", NameProblem::None, "champion", true},
        {"trailing space is trimmed", "Champion ", NameProblem::None, "Champion", true},
        {"no-break spaces around", "\u00A0Champion\u00A0", NameProblem::None, "Champion", true},
        {"full-width letters fold (NFKC)", "\uFF23\uFF48\uFF41\uFF4D\uFF50\uFF49\uFF4F\uFF4E",
         NameProblem::None, "\uFF23\uFF48\uFF41\uFF4D\uFF50\uFF49\uFF4F\uFF4E", true},
        // NFKC leaves other scripts alone; the confusables skeleton folds letters that look alike.
        {"Cyrillic capital Es for C", "\u0421hampion", NameProblem::None, "\u0421hampion", true},
        {"Cyrillic small o and a", "Ch\u0430mpi\u043En", NameProblem::None, "Ch\u0430mpi\u043En", true},
        {"another name", "Champions", NameProblem::None, "Champions", false},
        {"inner space runs collapse", "  Cham \u00A0  pion ", NameProblem::None, "Cham pion", false},
        {"combining accent is composed", "Cafe\u0301", NameProblem::None, "Caf\u00E9", false},
        {"emoji with its variation selector", "\u2764\uFE0F Ace", NameProblem::None, "\u2764\uFE0F Ace",
         false},
        {"zero-width space", "Cham\u200Bpion", NameProblem::Invisible, "", false},
        {"zero-width joiner", "Cham\u200Dpion", NameProblem::Invisible, "", false},
        {"byte order mark in front", "\uFEFFChampion", NameProblem::Invisible, "", false},
        {"right-to-left override", "\u202EnoipmahC", NameProblem::Invisible, "", false},
        {"left-to-right isolate", "Champion\u2066", NameProblem::Invisible, "", false},
        {"Arabic letter mark", "Champion\u061C", NameProblem::Invisible, "", false},
        {"Hangul fillers that draw nothing", "\u3164\u3164\u3164", NameProblem::Invisible, "", false},
        {"spaces only", "     ", NameProblem::Blank, "", false},
        {"ideographic spaces only", "\u3000\u3000\u3000", NameProblem::Blank, "", false},
        {"braille blanks only", "\u2800\u2800\u2800", NameProblem::Blank, "", false},
        {"empty", "", NameProblem::Blank, "", false},
        {"a line feed", "Cham\npion", NameProblem::Control, "", false},
        {"a C1 control", "Cham\u0085pion", NameProblem::Control, "", false},
        {"not UTF-8", "Cham\xFF\xFEpion", NameProblem::Invalid, "", false},
    };
    for (const NormalizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        NormalizedName n = NormalizeDisplayName(c.raw);
        EXPECT_EQ(n.problem, c.problem);
        // A refused name has no shown form or key worth comparing.
        if (c.problem != NameProblem::None) continue;
        EXPECT_EQ(n.shown, c.shown);
        EXPECT_EQ(n.key == champion, c.sameAsChampion) << n.key;
        // A stored name's key is the key it was accepted with.
        EXPECT_EQ(DisplayNameKey(n.shown), n.key);
    }
    // Case folding is full folding, not lower-casing: ß is ss.
    EXPECT_EQ(NormalizeDisplayName("Stra\u00DFe").key, NormalizeDisplayName("STRASSE").key);
}

struct TakenCase {
    const char* what;
    std::string name;
    const char* error;  // empty: accepted
};

// Only the tests that need a store run per back end; the plain TEST cases in this file run once.
class DisplayNameTest : public BackendTest {};

TEST_P(DisplayNameTest, NamesThatReadTheSameAreOneName) {
    Player holder = H().Login("holder");
    // The surrounding spaces make the tidying visible in both checks that follow.
    Reply held = H().Call("UpdateUserTitleDisplayName", {{"DisplayName", "  Champion  "}}, holder.ticket);
    ASSERT_EQ(held.status, 200) << held.body.dump();
    EXPECT_EQ(held.Data()["DisplayName"], "Champion");  // stored and answered tidied
    // Reads the record straight from the store, so a reply that was tidied while the raw text was
    // saved would be caught.
    EXPECT_EQ(H().GetStore().FindAccount(AccountKey::Id, holder.id)->displayName, "Champion");

    // Two refusals are kept apart: a well-formed name whose key is taken gives NameNotAvailable,
    // and a name that breaks the rules gives InvalidParams. Champions shows that one more letter
    // makes a different key.
    const TakenCase cases[] = {
        {"other case", "champion", "NameNotAvailable"},
        {"trailing space", "Champion ", "NameNotAvailable"},
        {"full-width letters", "\uFF23\uFF48\uFF41\uFF4D\uFF50\uFF49\uFF4F\uFF4E", "NameNotAvailable"},
        {"Cyrillic lookalike", "\u0421hampion", "NameNotAvailable"},
        {"zero-width space inside", "Cham\u200Bpion", "InvalidParams"},
        {"right-to-left override", "\u202EnoipmahC", "InvalidParams"},
        {"blank", "\u3000\u3000\u3000", "InvalidParams"},
        {"a different name", "Champions", ""},
    };
    for (const TakenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new device per row gives an account with no display name yet, so an empty name
        // afterwards proves that the refusal stored nothing.
        Player p = H().Login(std::string("p-") + c.what);
        Reply r = H().Call("UpdateUserTitleDisplayName", {{"DisplayName", c.name}}, p.ticket);
        if (*c.error) {
            EXPECT_EQ(r.Error(), c.error) << r.body.dump();
            EXPECT_TRUE(H().GetStore().FindAccount(AccountKey::Id, p.id)->displayName.empty());
        } else {
            EXPECT_EQ(r.status, 200) << r.body.dump();
        }
    }
    // Registration goes by the same key.
    Reply reg = H().Call("RegisterPlayFabUser", {{"TitleId", H().Title()},
                                                 {"Username", "lookalike"},
                                                 {"Email", "look@example.com"},
                                                 {"Password", "123456"},
                                                 {"DisplayName", "CHAMPION"}});
    // The user name and email are used nowhere else in this test, which leaves the display name as
    // the only clash.
    EXPECT_EQ(reg.Error(), "NameNotAvailable");
    // A look-up by any spelling of the name finds its holder.
    Reply info = H().Call("GetAccountInfo", {{"TitleDisplayName", "champion "}}, holder.ticket);
    ASSERT_EQ(info.status, 200) << info.body.dump();
    // The query was lower case with a trailing space, so the look-up has to go by key and not by
    // the stored text.
    EXPECT_EQ(info.Data()["AccountInfo"]["PlayFabId"], holder.id);

    // A new name frees the old one, in every spelling.
    ASSERT_EQ(H().Call("UpdateUserTitleDisplayName", {{"DisplayName", "Retired"}}, holder.ticket).status,
              200);
    Player taker = H().Login("taker");
    // Works only if the rename released the old key along with the old text; a key left behind
    // would still block champion.
    EXPECT_EQ(H().Call("UpdateUserTitleDisplayName", {{"DisplayName", "champion"}}, taker.ticket).status,
              200);
    // The holder's new name is guarded in the same way: RETIRED and Retired share one key.
    EXPECT_EQ(H().Call("UpdateUserTitleDisplayName", {{"DisplayName", "RETIRED"}}, taker.ticket).Error(),
              "NameNotAvailable");
}

INSTANTIATE_TEST_SUITE_P(Backends, DisplayNameTest, ::testing::ValuesIn(BackendKinds()));

// Changes the database over a connection of its own, past the Store. An ASSERT in here ends only
// this helper, not the calling test. The error text belongs to the caller and goes back through
// sqlite3_free, which accepts null.
void Sql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A database from before names had keys: the store fills them in when it opens, and keeps both
// names that now share a key.
TEST(DisplayNameStore, SqliteFillsTheKeysOfAnOlderDatabase) {
    TempDir dir;
    // Must be the very file OpenStore uses for title T1. For another path sqlite3_open would
    // create an empty database, and the DROP INDEX below would fail.
    std::string file = dir.Path() + "/T1.sqlite3";
    int64_t created = 1;
    for (const char* name : {"Champion", "champion"}) {
        // Opened inside the loop, so each store is closed at the end of its round and none holds
        // the file when Sql alters it.
        std::unique_ptr<Store> store = OpenStore("sqlite", dir.Path(), "T1");
        AccountRecord a;
        a.id = std::string("ID-") + name;
        a.entityId = a.id;
        // Champion gets 1 and champion gets 2, which makes Champion the older account for the
        // look-up at the end.
        a.created = created++;
        a.displayName = name;
        // With false the second account is accepted although its name has the same key as the
        // first; with true, as further down, such a name is a conflict.
        ASSERT_EQ(store->CreateAccount(a, false), Conflict::None);
    }
    // The index has to go before the column, since SQLite refuses to drop a column that an index
    // uses.
    Sql(file,
        "DROP INDEX account_name_key; ALTER TABLE account DROP COLUMN name_key; "
        "DELETE FROM meta WHERE key = 'nameKeys';");

    // Opening the altered file is the step under test: the keys must be back before the first call
    // on this store.
    std::unique_ptr<Store> store = OpenStore("sqlite", dir.Path(), "T1");
    AccountRecord newcomer;
    newcomer.id = "ID-new";
    newcomer.entityId = "ID-new";
    // Cyrillic Es followed by capitals matches neither stored name as text, so the conflict can
    // only come from keys that were filled in, with both case and lookalikes folded.
    newcomer.displayName = "\u0421HAMPION";
    EXPECT_EQ(store->CreateAccount(newcomer, true), Conflict::DisplayName);
    // The older name wins the look-up, and both players keep their names.
    EXPECT_EQ(store->FindAccount(AccountKey::DisplayName, "CHAMPION")->id, "ID-Champion");
    // Sharing a key does not rename or remove the younger account; it is still found by its id.
    EXPECT_EQ(store->FindAccount(AccountKey::Id, "ID-champion")->displayName, "champion");
}

}  // namespace
}  // namespace backend::test

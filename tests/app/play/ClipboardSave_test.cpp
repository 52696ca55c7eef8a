// The settings dialog's save on the clipboard in a whole game: a copied save pasted into another
// game makes it that game (the same state dump) once the player says so, having seen both games
// side by side; cancelled, or a text that is no save (refused with its reason in the dialog),
// changes nothing; and a paste on a store on disk keeps the store as it stood as a backup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/StateDump.h"
#include "engine/store/StoreBackups.h"
#include "engine/ui/Text.h"
#include "game/core/SaveRecord.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

// Each test exports a save from a game booted with this state, puts that text or a damaged copy on
// the headless clipboard, and pastes it through the settings dialog with scripted taps. Booting
// again gives a fresh memory store unless dataDir is set, so what passes from one game to the next
// is the exported text. State dumps taken before and after then show whether the paste replaced
// the whole game or left it alone. The literal ends in a newline, so script commands can be
// appended to it directly.
constexpr const char* kPlayed = R"(pref float coin 12345
pref float totalcoin 67890
pref int gamelines 6
pref text mapunlockskey ["Lock_4"]
pref text mapblockskey [4,16]
pref text mapblocksposx [0,2]
pref text mapblocksposy [0,1]
pref text notmapblockskey [8,-1,2]
pref int mergemaxvalue 16
pref int blockmoneymoreaddcount 3
)";

class ClipboardSaveTest : public GamePlayTest {
protected:
    // The state dump less what only counts the frames of this run.
    nlohmann::json Dump() {
        nlohmann::json dump = nlohmann::json::parse(DumpState(Runtime()));
        dump.erase("frame");
        // The time played grows with the frames run, so two games in the same state would differ
        // by it; the check keeps indexing from adding an empty entry to a dump without statistics.
        if (dump.contains("statistics")) dump["statistics"].erase("timePlayed");
        return dump;
    }
    void OpenSettings() { Play("tap ui Main/LeftTop/SettintsBtn\nwait 5\n"); }
    // Looked up afresh on each call, because every Boot builds a new session and a pointer kept
    // from an earlier one would dangle.
    engine::SceneObject* Notice() { return Runtime().GetWorld().Find("/UICanvas/Pop/Setting/Notice"); }
    std::string NoticeText(const char* which) {
        return Notice()->Find(which)->GetComponent<engine::Text>()->text;
    }
    engine::SceneObject* Confirm() { return Runtime().GetWorld().Find("/UICanvas/Pop/Setting/Confirm"); }
    std::string ConfirmText(const std::string& which) {
        return Confirm()->Find(which)->GetComponent<engine::Text>()->text;
    }
    // Pastes and answers the question with REPLACE.
    void PasteAndReplace() {
        Play("tap ui Pop/Setting/PasteBtn\nwait 2\n");
        // A failed ASSERT returns only from this helper: the REPLACE tap is skipped, but the
        // calling test carries on with its own checks.
        ASSERT_TRUE(Confirm()->ActiveInHierarchy()) << "the paste asks first";
        Play("tap ui Pop/Setting/Confirm/ReplaceBtn\nwait 3\n");
    }
    std::string MakeDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorbital-paste-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so pattern holds the real directory name from here
        // on.
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        dirs.push_back(pattern);
        return pattern;
    }
    void TearDown() override {
        // The session ends before its directories are removed, so a store on disk is no longer in
        // use when its files go.
        session.reset();
        for (const std::string& d : dirs) std::filesystem::remove_all(d);
    }
    std::vector<std::string> dirs;
};

TEST_F(ClipboardSaveTest, ACopiedSavePastedIntoAnotherGameMakesItThatGame) {
    // Both boots below take this same clock, so the two dumps cannot differ by the time at which
    // each game started.
    nowMs = 1766620800000LL;
    Boot(std::string(kPlayed) + "wait 30\n");
    OpenSettings();
    Play("tap ui Pop/Setting/CopyBtn\nwait 2\n");
    ASSERT_TRUE(Notice()->ActiveInHierarchy());
    EXPECT_EQ(NoticeText("Panel/Title"), "SAVE COPIED");
    const std::string text = Runtime().GetPlatform().ClipboardText();
    EXPECT_EQ(text, game::SaveRecord::Export(Runtime().Store())) << "the export text, as --export writes it";
    // The notice lies over the settings, so it is closed first. With both closed, the dump shows a
    // game without open dialogs, which is also how the pasted game comes up.
    Play("tap ui Pop/Setting/Notice/OKBtn\ntap ui Pop/Setting/CloseBtn\nwait 5\n");
    const nlohmann::json exported = Dump();
    session.reset();

    // Another game, elsewhere in its own play.
    Boot("pref float coin 3\npref text notmapblockskey [1,1,-1]\nwait 30\n");
    // Each Boot creates a new headless platform, so the text copied in the first game has to be
    // put on this one's clipboard again.
    Runtime().GetPlatform().SetClipboardText(text);
    OpenSettings();
    PasteAndReplace();
    EXPECT_EQ(User().Coin(), 12345.0);
    EXPECT_EQ(Slots(), (std::array<int, 3>{8, -1, 2}));
    EXPECT_EQ(Model().BoardBlocks().size(), 2u);
    EXPECT_FALSE(Runtime().GetWorld().Find("/UICanvas/Pop/Setting")->ActiveInHierarchy())
        << "the game has started over, its dialogs closed";
    EXPECT_EQ(Dump(), exported);
    // The bought 1 lands in the only free slot, the middle one: 8, -1, 2 becomes 8, 1, 2.
    Play("tap ui Main/LeftTop/SettintsBtn\nwait 5\ntap ui Pop/Setting/CloseBtn\nwait 2\ncall buy-block\n");
    EXPECT_EQ(Slots(), (std::array<int, 3>{8, 1, 2})) << "and it plays on";
}

TEST_F(ClipboardSaveTest, AnythingButASaveIsRefusedWithItsReasonAndChangesNothing) {
    Boot(std::string(kPlayed) + "wait 5\n");
    // Exported from the running game, so the two damaged cases below differ from a real save only
    // by their damage.
    const std::string good = game::SaveRecord::Export(Runtime().Store());
    struct Case {
        const char* what;
        std::string clipboard;
        const char* title;
        std::string body;  // the start of the notice's text
    };
    // The changed letter always differs from the original: an A at index 30 becomes B, anything
    // else becomes A, and the length stays the same.
    const Case cases[] = {
        {"an empty clipboard", "", "NOTHING TO PASTE", "The clipboard holds no text."},
        {"blanks only", " \n\t ", "NOTHING TO PASTE", "The clipboard holds no text."},
        {"some other text", "hello", "PASTE REFUSED", "This is not a save the game can use: "},
        {"a save cut off", good.substr(0, good.size() - 12), "PASTE REFUSED",
         "This is not a save the game can use: "},
        {"a save with a changed letter", good.substr(0, 30) + (good[30] == 'A' ? "B" : "A") + good.substr(31),
         "PASTE REFUSED", "This is not a save the game can use: "},
    };
    OpenSettings();
    // Taken with the settings open, the state each case returns to once its notice is closed, so
    // the final comparison is like with like.
    const nlohmann::json before = Dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Runtime().GetPlatform().SetClipboardText(c.clipboard);
        Play("tap ui Pop/Setting/PasteBtn\nwait 2\n");
        ASSERT_TRUE(Notice()->ActiveInHierarchy());
        EXPECT_EQ(NoticeText("Panel/Title"), c.title);
        const std::string body = NoticeText("Panel/Body");
        EXPECT_EQ(body.substr(0, c.body.size()), c.body) << body;
        // The titles are C strings; wrapping one in std::string compares the text, not the
        // pointers. Cases with nothing to paste have no import reason to look for.
        if (std::string(c.title) == "PASTE REFUSED") {
            nlohmann::json record;
            std::string why;
            ASSERT_FALSE(game::SaveRecord::Read(c.clipboard, record, why));
            EXPECT_NE(body.find(why), std::string::npos) << "the import's own reason: " << why;
            EXPECT_NE(body.find("Nothing was changed."), std::string::npos);
        }
        EXPECT_FALSE(Confirm()->ActiveInHierarchy()) << "nothing to ask about";
        EXPECT_FALSE(Runtime().RestartPending());
        EXPECT_EQ(User().Coin(), 12345.0);
        Play("tap ui Pop/Setting/Notice/OKBtn\nwait 2\n");
        EXPECT_FALSE(Notice()->ActiveInHierarchy());
    }
    EXPECT_EQ(Dump(), before);
}

// The question shows this game beside the pasted one; CANCEL (or Escape) leaves this game as it
// was, and nothing is replaced until REPLACE.
TEST_F(ClipboardSaveTest, APasteAsksFirstShowingBothGamesAndCancelKeepsThisOne) {
    Boot(std::string(kPlayed) + "wait 5\n");
    const std::string text = game::SaveRecord::Export(Runtime().Store());
    session.reset();

    // Fewer coins than the pasted game but a higher total and highest block, so swapped columns
    // would show in every row of the question.
    Boot(R"(pref float coin 3
pref float totalcoin 2500000
pref int mergemaxvalue 64
pref text notmapblockskey [1,1,-1]
wait 5
)");
    // Set once for three pastes: two that are called off and the last one that is accepted.
    Runtime().GetPlatform().SetClipboardText(text);
    OpenSettings();
    const nlohmann::json before = Dump();
    for (const char* answer : {"tap ui Pop/Setting/Confirm/CancelBtn\n", "key escape\n"}) {
        SCOPED_TRACE(answer);
        Play("tap ui Pop/Setting/PasteBtn\nwait 2\n");
        ASSERT_TRUE(Confirm()->ActiveInHierarchy());
        EXPECT_EQ(ConfirmText("Panel/Title"), "REPLACE GAME?");
        EXPECT_EQ(ConfirmText("CancelBtn/Text"), "CANCEL");
        EXPECT_EQ(ConfirmText("ReplaceBtn/Text"), "REPLACE");
        struct Row {
            const char* row;
            const char* now;
            const char* pasted;
        };
        // Large amounts are shortened to one decimal: 12345 reads $12.3K, 67890 reads $67.9K and
        // 2500000 reads $2.5M. The highest block is a plain number.
        const Row rows[] = {{"Coins", "$3", "$12.3K"}, {"Highest", "64", "16"}, {"Total", "$2.5M", "$67.9K"}};
        for (const Row& r : rows) {
            SCOPED_TRACE(r.row);
            EXPECT_EQ(ConfirmText(std::string("Panel/Rows/") + r.row + "/Now"), r.now);
            EXPECT_EQ(ConfirmText(std::string("Panel/Rows/") + r.row + "/Pasted"), r.pasted);
        }
        EXPECT_FALSE(Runtime().RestartPending()) << "nothing is replaced while the question stands";
        Play(std::string(answer) + "wait 3\n");
        EXPECT_FALSE(Confirm()->ActiveInHierarchy());
        EXPECT_TRUE(Runtime().GetWorld().Find("/UICanvas/Pop/Setting")->ActiveInHierarchy())
            << "back in the settings";
        EXPECT_FALSE(Runtime().RestartPending());
        EXPECT_EQ(User().Coin(), 3.0);
        EXPECT_EQ(Dump(), before);
    }
    // Asked again, the answer REPLACE makes it the pasted game.
    PasteAndReplace();
    EXPECT_EQ(User().Coin(), 12345.0);
    // The highest block drops from 64 to 16: the pasted value replaces this game's, and the larger
    // of the two is not kept.
    EXPECT_EQ(User().UserMergeMax(), 16);
}

TEST_F(ClipboardSaveTest, APasteOnAStoreOnDiskKeepsTheStoreAsItStoodAsABackup) {
    Boot(std::string(kPlayed) + "wait 5\n");
    const std::string text = game::SaveRecord::Export(Runtime().Store());
    session.reset();

    // A non-empty dataDir makes the next Boot use a store on disk; the exporting game above ran in
    // memory.
    dataDir = MakeDir();
    Boot("pref float coin 3\nwait 5\n");
    Runtime().GetPlatform().SetClipboardText(text);
    OpenSettings();
    PasteAndReplace();
    EXPECT_EQ(User().Coin(), 12345.0);
    engine::StoreBackups backups(BackupFolder(dataDir));
    const std::vector<engine::StoreBackup> list = backups.List();
    // Stops the test here when there is no backup, since front() on an empty vector is undefined.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().reason, "import");
    // dataDir stays set and the next Boot passes no coins or slots of its own, so the values
    // checked after it can only come from the disk.
    session.reset();

    // The pasted record is the store's now: the next start finds it.
    Boot("wait 5\n");
    EXPECT_EQ(User().Coin(), 12345.0);
    EXPECT_EQ(Slots(), (std::array<int, 3>{8, -1, 2}));
}

}  // namespace
}  // namespace quorbital

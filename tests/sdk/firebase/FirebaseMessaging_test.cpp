// The push stand-in: a token kept from run to run, messages from the scenario and from the inbox.
#include "sdk/firebase/FirebaseMessaging.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace sdk {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Runs messaging on a temporary data folder and records what its callbacks hand over. The folder
// and the records belong to the fixture, not to a Runtime, so a test can play several runs of the
// game one after another by opening a new Runtime block each time.
class FirebaseMessagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qpush-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream closes at the end of its statement, so the file is complete before the next frame
    // can look at the inbox.
    void Drop(const std::string& name, const std::string& text) {
        fs::create_directories(dir / "inbox");
        std::ofstream(dir / "inbox" / name) << text;
    }
    // Starts messaging the way the game does, recording what reaches it.
    FirebaseMessaging& Start() {
        FirebaseMessaging& m = FirebaseMessaging::Instance();
        m.SetDataDirectory(dir.string());
        m.SetTokenReceived([this](const std::string& t) { tokens.push_back(t); });
        m.SetMessageReceived([this](const FirebaseMessage& msg) {
            // A notification is recorded as "title|body", and a message without one as "data:" and
            // its first data value: {"data":{"kind":"silent"}} becomes "data:silent". A missing
            // title leaves its side empty, as in "|later".
            heard.push_back(msg.notification ? msg.notification->title + "|" + msg.notification->body
                                             : "data:" + (msg.data.empty() ? "" : msg.data.begin()->second));
        });
        return m;
    }
    fs::path dir;
    Strings tokens, heard;
};

TEST_F(FirebaseMessagingTest, TheTokenIsKeptFromRunToRunUntilItIsRenewed) {
    std::string first;
    {
        // Each block is one run of the game: the runtime ends with it, and what the next run knows
        // of the token comes from the data folder.
        engine::Runtime runtime;
        FirebaseMessaging& m = Start();
        EXPECT_TRUE(tokens.empty()) << "the token arrives at the next frame, not inside the call";
        runtime.Step();
        ASSERT_EQ(tokens.size(), 1u);
        first = tokens[0];
        EXPECT_EQ(first.size(), 72u);
        EXPECT_EQ(m.Token(), first);
    }
    tokens.clear();
    {
        engine::Runtime runtime;
        FirebaseMessaging& m = Start();
        runtime.Step();
        EXPECT_EQ(tokens, Strings{first}) << "the next run has the same token";
        // A renewed token also arrives with a frame, so this run hears two: the stored one first,
        // then the new one.
        m.RenewToken();
        runtime.Step();
        ASSERT_EQ(tokens.size(), 2u);
        EXPECT_NE(tokens[1], first);
    }
    tokens.clear();
    // Written between two runs, so the next Start meets the damaged text when it looks for its
    // stored token.
    std::ofstream(dir / "push_token") << "damaged";
    {
        engine::Runtime runtime;
        Start();
        runtime.Step();
        ASSERT_EQ(tokens.size(), 1u);
        EXPECT_EQ(tokens[0].rfind("desktop:", 0), 0u) << "a damaged file gives a new token";
    }
}

TEST_F(FirebaseMessagingTest, InboxFilesAreReadOnceInNameOrderAndDamagedOnesMovedAside) {
    Strings warnings;
    // The sink writes into the local list above, so the previous one must be put back before that
    // list goes. This is done after the runtime block, so lines logged while the runtime ends are
    // caught too.
    engine::Log::Sink previous =
        engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { warnings.emplace_back(line); });
    {
        engine::Runtime runtime;
        // Dropped before a.json on purpose: the order heard below can then come from the names and
        // not from the order of writing.
        Drop("b.json", R"({"title":"Second","body":"two"})");
        Drop("a.json", R"({"title":"First","body":"one","data":{"k":"v"},"priority":"high"})");
        Drop("c.json", R"({"data":{"kind":"silent"}})");
        Drop("d.json", R"({"title":5})");
        Drop("e.json", "not json");
        // Blanks may stand before a JSON value, so this text parses, and yet it is refused like
        // the two before it.
        Drop("f.json", std::string(70 * 1024, ' ') + "{}");
        Drop(".g.json", R"({"title":"still being written"})");
        Start();
        runtime.Step();
        EXPECT_EQ(heard, (Strings{"First|one", "Second|two", "data:silent"}));
        runtime.StepFrames(120);  // two more looks at the inbox
        EXPECT_EQ(heard.size(), 3u) << "each file once";
        EXPECT_FALSE(fs::exists(dir / "inbox" / "a.json"));
        EXPECT_TRUE(fs::exists(dir / "inbox" / ".g.json")) << "a file being written is left alone";
        for (const char* name : {"d.json", "e.json", "f.json"}) {
            EXPECT_TRUE(fs::exists(dir / "inbox" / "damaged" / name)) << name;
            EXPECT_FALSE(fs::exists(dir / "inbox" / name)) << name;
        }
        // The refused ones are d, e and f; the dot file is neither read nor counted.
        EXPECT_EQ(FirebaseMessaging::Instance().InboxFilesRefused(), 3);

        Drop("h.json", R"({"body":"later"})");
        runtime.StepFrames(60);
        EXPECT_EQ(heard.back(), "|later") << "a file dropped while the game runs arrives within a second";

        Drop("e.json", "damaged again");
        runtime.StepFrames(60);
        std::ifstream earlier(dir / "inbox" / "damaged" / "e.json"),
            later(dir / "inbox" / "damaged" / "e.json.1");
        std::string earlierText, laterText;
        std::getline(earlier, earlierText);
        std::getline(later, laterText);
        EXPECT_EQ(earlierText, "not json") << "a refused file of a name refused before keeps the first one";
        EXPECT_EQ(laterText, "damaged again");
    }
    engine::Log::SetSink(previous);
    // The sink keeps lines of every level, so this exact list also shows that the accepted files
    // and the dot file logged nothing. The first three follow the order of the names, and the last
    // comes from the second e.json.
    EXPECT_EQ(warnings,
              (Strings{"push inbox: d.json is not a push message; moved to inbox/damaged/d.json",
                       "push inbox: e.json is not a push message; moved to inbox/damaged/e.json",
                       "push inbox: f.json is not a push message; moved to inbox/damaged/f.json",
                       "push inbox: e.json is not a push message; moved to inbox/damaged/e.json.1"}));
}

TEST_F(FirebaseMessagingTest, ARefusedFileThatCannotBeMovedAsideIsDeletedAndSaysSo) {
    Strings warnings;
    engine::Log::Sink previous =
        engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { warnings.emplace_back(line); });
    {
        engine::Runtime runtime;
        Drop("d.json", "not json");
        // A link to nowhere where the folder for refused files goes: nothing can be moved into it.
        fs::create_symlink(dir / "nowhere", dir / "inbox" / "damaged");
        Start();
        runtime.Step();
        EXPECT_FALSE(fs::exists(dir / "inbox" / "d.json"));
        EXPECT_EQ(FirebaseMessaging::Instance().InboxFilesRefused(), 1);
    }
    engine::Log::SetSink(previous);
    // Stops the test here if the list is empty, since the checks below read its first entry.
    ASSERT_EQ(warnings.size(), 1u);
    // The reason between the brackets is not compared, just the fixed text on both sides of it.
    EXPECT_EQ(warnings[0].rfind("push inbox: d.json is not a push message; it could not be moved aside (", 0),
              0u)
        << warnings[0];
    EXPECT_NE(warnings[0].find(") and is deleted"), std::string::npos) << warnings[0];
}

TEST_F(FirebaseMessagingTest, ScenarioMessagesWaitForMessagingToStartWithinABound) {
    engine::Runtime runtime;
    FirebaseMessaging& m = FirebaseMessaging::Instance();
    ASSERT_TRUE(FirebaseMessaging::FromTitleBody("Hello|World"));
    EXPECT_FALSE(FirebaseMessaging::FromTitleBody("no bar"));
    // No handler is set yet, so the messages have to wait. Of t0 to t104 the newest 100 are kept
    // and the five oldest, t0 to t4, are dropped, which makes t5 the first one heard.
    for (int i = 0; i < 105; ++i)
        m.Deliver(*FirebaseMessaging::FromTitleBody("t" + std::to_string(i) + "|b"));
    // A frame without a handler must neither use up the waiting messages nor lose them: all 100
    // still arrive after Start.
    runtime.Step();
    Start();
    runtime.Step();
    ASSERT_EQ(heard.size(), 100u);
    EXPECT_EQ(heard.front(), "t5|b");
    EXPECT_EQ(m.MessagesDropped(), 5);
    EXPECT_EQ(FirebaseMessaging::FromTitleBody("a|b|c")->notification->body, "b|c")
        << "split at the first bar";
}

}  // namespace
}  // namespace sdk

/*
 * Feeds command lines to ParseOptions() and checks the options or the error text that comes back.
 * Accepted lines print the parser's error if they fail; refused ones sit in a table beside the
 * exact message expected, so rewording a message in the parser means changing it here too.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorbital {
namespace {

std::optional<Options> Parse(std::vector<const char*> args, std::string& error) {
    // The program name takes the first place, as in main(). args is a copy, so a table row passed
    // in stays as it was. Unlike main()'s argv, no null pointer follows the last argument, so the
    // parser has to go by the count.
    args.insert(args.begin(), "quorbital");
    return ParseOptions(static_cast<int>(args.size()), args.data(), error);
}

TEST(OptionsTest, ReadsTheHeadlessRunnerArguments) {
    std::string error;
    auto o = Parse({"--headless", "--data-dir", "/tmp/q", "--frames", "120", "--script", "s.txt",
                    "--dump-state", "-", "--window", "720x1280"},
                   error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->dataDir, "/tmp/q");
    EXPECT_EQ(o->frames, 120);
    EXPECT_EQ(o->scriptPath, "s.txt");
    EXPECT_EQ(o->dumpPath, "-");
    EXPECT_EQ(o->windowWidth, 720);
    EXPECT_EQ(o->windowHeight, 1280);
}

TEST(OptionsTest, ReadsTheBackendAndTheClock) {
    std::string error;
    auto o = Parse({"--backend", "https://backend.example:8443", "--now", "1798665300000"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->backendUrl, "https://backend.example:8443");
    ASSERT_TRUE(o->nowMs);
    // The time needs more than 32 bits, so a narrower field would fail here.
    EXPECT_EQ(*o->nowMs, 1798665300000);
    // An empty command line is valid, and nowMs then holds no value at all, which sets it apart
    // from a time of 0.
    auto plain = Parse({}, error);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->backendUrl.empty());
    EXPECT_FALSE(plain->nowMs);
}

TEST(OptionsTest, ReadsTheSoak) {
    std::string error;
    // The three numbers differ, so a value stored in the wrong field shows up.
    auto o = Parse({"--soak", "1440", "--warm-up", "120", "--seed", "7"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->soakMinutes, 1440);
    EXPECT_EQ(o->soakWarmUpMinutes, 120);
    EXPECT_EQ(o->seed, 7);
}

TEST(OptionsTest, RefusesBadArguments) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    // "12x" and "1e12" show that a number must run to the end of its text. "10x10" has the right
    // form but lies below 64, and 253402300800000, the start of the year 10000, is a whole number
    // past the upper bound.
    const Case cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-3"}, "--frames needs a whole number of frames, not '-3'"},
        {{"--frames", "12x"}, "--frames needs a whole number of frames, not '12x'"},
        {{"--window", "540"}, "--window needs WIDTHxHEIGHT (64 to 16384), not '540'"},
        {{"--window", "10x10"}, "--window needs WIDTHxHEIGHT (64 to 16384), not '10x10'"},
        {{"--screenshot", "a.png"}, "--screenshot needs --at-frame N"},
        {{"--fly"}, "unknown argument '--fly'"},
        {{"--backend"}, "--backend needs a value"},
        {{"--now", "yesterday"}, "--now needs milliseconds since 1970 (UTC), not 'yesterday'"},
        {{"--now", "-1"}, "--now needs milliseconds since 1970 (UTC), not '-1'"},
        {{"--now", "1e12"}, "--now needs milliseconds since 1970 (UTC), not '1e12'"},
        {{"--now", "253402300800000"}, "--now needs milliseconds since 1970 (UTC), not '253402300800000'"},
        {{"--soak", "0"}, "--soak needs a number of game minutes (at least 1), not '0'"},
        {{"--seed", "x"}, "--seed needs a whole number, not 'x'"},
        {{"--warm-up", "0"}, "--warm-up needs a number of game minutes (at least 1), not '0'"},
    };
    for (const Case& c : cases) {
        // A fresh string for each row, so a message left by the row before cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(Parse(c.args, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace quorbital

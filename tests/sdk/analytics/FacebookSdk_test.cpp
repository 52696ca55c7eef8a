// The Facebook stand-in's app events: the parameters as given, and the value to sum after them.
#include "sdk/analytics/FacebookSdk.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Runtime.h"

namespace sdk {
namespace {

TEST(FacebookSdkTest, AppEventParametersKeepTheirOrderAndTheValueToSumComesLast) {
    engine::Runtime runtime;
    FacebookSdk& facebook = FacebookSdk::Instance();
    facebook.LogAppEvent("early", std::nullopt, {{"a", "b"}});
    EXPECT_EQ(facebook.DroppedBeforeInit(), 1);
    facebook.Init(nullptr, nullptr);
    runtime.Step();
    ASSERT_TRUE(facebook.IsInitialized());

    // The line's "parameters", as written.
    const auto parameters = [&] {
        const std::string& line = facebook.Log().Recent().back();
        const std::size_t from = line.find(R"("parameters":)") + 13, to = line.find(R"(,"gameTime":)");
        return line.substr(from, to - from);
    };
    struct Case {
        void (*log)(FacebookSdk&);
        const char* written;
    } cases[] = {
        {[](FacebookSdk& f) { f.LogAppEvent("ev", std::nullopt, {}); }, R"({})"},
        {[](FacebookSdk& f) {
             f.LogAppEvent("ev", std::nullopt, {{"fb_content_id", "user"}, {"fb_success", 1}});
         },
         R"({"fb_content_id":"user","fb_success":1})"},
        {[](FacebookSdk& f) {
             f.LogAppEvent("ev", 2.5f, {{"fb_content_id", "block"}, {"fb_content_type", "coins"}});
         },
         R"({"fb_content_id":"block","fb_content_type":"coins","_valueToSum":2.5})"},
        // A float's value, written as the double it becomes.
        {[](FacebookSdk& f) { f.LogAppEvent("ev", 0.1f, {}); }, R"({"_valueToSum":0.10000000149011612})"},
        // A parameter of that name gives its place to the value.
        {[](FacebookSdk& f) {
             f.LogAppEvent("ev", 3.0f, {{"_valueToSum", "text"}, {"z", "y"}});
         },
         R"({"_valueToSum":3.0,"z":"y"})"},
        {[](FacebookSdk& f) {
             f.LogAppEvent("ev", std::nullopt, {{"_valueToSum", "text"}});
         },
         R"({"_valueToSum":"text"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        c.log(facebook);
        EXPECT_EQ(parameters(), c.written);
    }
    EXPECT_EQ(facebook.Log().LinesWritten(), 6);
}

}  // namespace
}  // namespace sdk

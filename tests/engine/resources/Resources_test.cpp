/*
 * Checks that the resource cache loads from disk once per path and then keeps the outcome, success
 * or failure. The fixture writes asset files into a temporary directory, starts a runtime on it
 * and redirects the log into a vector. Tests then change the files and ask again: the same
 * pointer, or the same null with no second log line, shows that the disk was not consulted anew.
 */
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/engine/resources/TempAssets.h"

namespace engine {
namespace {

class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest() {
        assets.Write("data/table.json", R"({"rows": [1, 2, 3]})");
        assets.Write("UserInfo.txt", "Ann\nBob\n");
        // The explicit length keeps the two zero bytes; built from the literal alone, the string
        // would end after "RIFF".
        assets.Write("audio/click.wav", std::string("RIFF\0\0", 6));
        assets.Write("prefabs/block.json", R"({"children": [{"name": "Collider"}]})");
        RuntimeDesc desc;
        desc.assetDir = assets.Dir();
        runtime = std::make_unique<Runtime>(std::move(desc));
        // Installed after the runtime is built, so lines logged during its start-up are not
        // collected.
        previousSink = Log::SetSink([this](LogLevel, std::string_view line) { logged.emplace_back(line); });
    }
    // The sink points at this fixture, so it must be taken out before the members go; a later log
    // line would otherwise write to a destroyed vector.
    ~ResourcesTest() override { Log::SetSink(previousSink); }

    testing::TempAssets assets;
    std::unique_ptr<Runtime> runtime;
    std::vector<std::string> logged;
    Log::Sink previousSink;
};

TEST_F(ResourcesTest, EachResourceIsLoadedOnceAndTheSameObjectReturned) {
    Resources& res = runtime->GetResources();
    // Json and Text take the path without its extension, while Bytes below takes the full file
    // name.
    const nlohmann::json* table = res.Json("data/table");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((*table)["rows"].size(), 3u);
    const std::string* names = res.Text("UserInfo");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(*names, "Ann\nBob\n");
    const auto* clip = res.Bytes("audio/click.wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->size(), 6u);
    SceneObject* block = res.Template("prefabs/block");
    ASSERT_NE(block, nullptr);

    // Changed on disk afterwards: the cache keeps what it loaded first.
    assets.Write("data/table.json", R"({"rows": []})");
    assets.Write("UserInfo.txt", "Cy\n");
    assets.Write("prefabs/block.json", R"({"name": "other"})");
    // Equal pointers show that the object itself is kept, not reloaded into a new one; the
    // contents are checked as well.
    EXPECT_EQ(res.Json("data/table"), table);
    EXPECT_EQ((*res.Json("data/table"))["rows"].size(), 3u);
    EXPECT_EQ(res.Text("UserInfo"), names);
    EXPECT_EQ(*res.Text("UserInfo"), "Ann\nBob\n");
    EXPECT_EQ(res.Bytes("audio/click.wav"), clip);
    EXPECT_EQ(res.Template("prefabs/block"), block);
    EXPECT_TRUE(logged.empty());
}

TEST_F(ResourcesTest, AMissingOrBadResourceIsReportedOnceAndNotRetried) {
    Resources& res = runtime->GetResources();
    assets.Write("data/bad.json", "{\"a\": }");
    struct Case {
        const char* path;
        // Returning const void* lets loaders with different result types share one table, since
        // only null matters here.
        std::function<const void*(Resources&, const char*)> load;
        const char* reason;
    } cases[] = {
        {"data/missing", [](Resources& r, const char* p) -> const void* { return r.Json(p); },
         "no such file"},
        {"data/bad", [](Resources& r, const char* p) -> const void* { return r.Json(p); },
         "data/bad.json:1:7"},
        {"names", [](Resources& r, const char* p) -> const void* { return r.Text(p); }, "no such text file"},
        {"../outside", [](Resources& r, const char* p) -> const void* { return r.Json(p); },
         "not a path inside"},
        {"/etc/passwd", [](Resources& r, const char* p) -> const void* { return r.Text(p); }, "no such"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count of one belongs to this path alone.
        logged.clear();
        EXPECT_EQ(c.load(res, c.path), nullptr) << c.path;
        ASSERT_EQ(logged.size(), 1u) << c.path;
        EXPECT_NE(logged[0].find(c.reason), std::string::npos) << logged[0];
        ASSERT_NE(res.Error(c.path), nullptr) << c.path;
        // Now present (or fixed) on disk: still not looked for again.
        if (std::string(c.path).rfind("data/", 0) == 0) assets.Write(std::string(c.path) + ".json", "{}");
        // For the data/ paths a valid file now exists, so null here can only come from the
        // remembered failure.
        EXPECT_EQ(c.load(res, c.path), nullptr) << c.path;
        EXPECT_EQ(logged.size(), 1u) << c.path;
    }
}

}  // namespace
}  // namespace engine

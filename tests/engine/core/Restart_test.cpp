// Starting a runtime over: at the next frame's beginning everything of the old run goes (objects,
// persistent ones too, instances, waits, frame polls, the answers still on their way), the parts
// stay, and the new run is set up before that frame's components update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/FakeHttpClient.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"

namespace engine {
namespace {

struct Counter {
    int value = 0;
};

TEST(RestartTest, TheOldRunGoesThePartsStayAndTheNewRunIsSetUpFirst) {
    std::vector<std::string> log;
    Runtime runtime;
    struct Updater : ComponentOf<Updater> {
        std::vector<std::string>* log = nullptr;
        std::string name;
        void Update() override { log->push_back(name); }
        void OnDestroy() override { log->push_back(name + " gone"); }
    };
    auto addUpdater = [&](const char* name, bool persistent) {
        SceneObject* o = runtime.GetWorld().Create(name);
        if (persistent) o->SetPersistent(true);
        auto* u = o->AddComponent<Updater>();
        u->log = &log;
        u->name = name;
    };
    addUpdater("scene", false);
    addUpdater("kept", true);
    runtime.Get<Counter>().value = 7;
    runtime.Store().SetInt("k", 3);
    runtime.AddFramePoll([&] { log.push_back("old poll"); });
    auto& http = static_cast<FakeHttpClient&>(runtime.Http());
    http.Post({"http://127.0.0.1/x", {}, ""}, [&](const HttpResponse&) { log.push_back("old answer"); });
    runtime.Step();
    log.clear();

    runtime.RequestRestart([&] {
        log.push_back("then");
        addUpdater("new", false);
    });
    EXPECT_TRUE(runtime.RestartPending());
    EXPECT_TRUE(log.empty()) << "nothing goes before the next frame";
    http.Respond(http.Requests().front().handle, HttpResponse{.status = 200});
    runtime.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"scene gone", "kept gone", "then", "new"}));
    EXPECT_FALSE(runtime.RestartPending());
    EXPECT_EQ(runtime.Get<Counter>().value, 0) << "a fresh instance";
    EXPECT_EQ(runtime.Store().GetInt("k", 0), 3) << "the store stays";
    EXPECT_EQ(runtime.GetWorld().Roots().size(), 1u);
    EXPECT_EQ(runtime.Clock().FrameCount(), 1);
}

}  // namespace
}  // namespace engine

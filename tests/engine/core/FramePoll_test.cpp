// Frame polls run at the delivery point: after network completions, before UI clicks and before
// any component update of the same frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/FakeHttpClient.h"
#include "engine/ui/Ui.h"

namespace engine {
namespace {

// Sets up one source for each kind of entry, lets them all fire in a single frame and reads the
// order from the shared log.
TEST(FramePollTest, RunsAfterNetworkCompletionsAndBeforeClicksAndUpdates) {
    std::vector<std::string> log;
    Runtime runtime;
    struct Updater : ComponentOf<Updater> {
        std::vector<std::string>* log = nullptr;
        void Update() override { log->push_back("update"); }
    };
    runtime.GetWorld().Create("u")->AddComponent<Updater>()->log = &log;
    SceneObject* canvas = runtime.GetWorld().Create("canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* button = runtime.GetWorld().Create("button", canvas);
    button->AddComponent<RectTransform>()->sizeDelta = {200, 200};
    button->AddComponent<Image>();
    button->AddComponent<Button>()->onClick.AddListener([&] { log.push_back("click"); });
    // Two polls, to show that they run in the order they were added.
    runtime.AddFramePoll([&] { log.push_back("poll 1"); });
    runtime.AddFramePoll([&] { log.push_back("poll 2"); });

    runtime.Headless()->SetPointer(true, {540, 960});
    // The press gets a frame of its own; the click comes with the release in the next one.
    runtime.Step();
    // Drops what the polls and the updater logged during the press frame.
    log.clear();
    // Relies on the headless runtime using the fake client, whose answers are queued by address.
    auto& http = static_cast<FakeHttpClient&>(runtime.Http());
    http.QueueResponse("http://127.0.0.1/x", HttpResponse{.status = 200, .body = "ok"});
    http.Post({"http://127.0.0.1/x", {}, ""}, [&](const HttpResponse&) { log.push_back("http"); });
    // Released at the same point, so the button counts it as a click.
    runtime.Headless()->SetPointer(false, {540, 960});
    runtime.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"http", "poll 1", "poll 2", "click", "update"}));
}

}  // namespace
}  // namespace engine

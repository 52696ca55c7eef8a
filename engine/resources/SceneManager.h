#pragma once
// Scene files and asynchronous scene loading. A scene named "Game" is the file
// "scenes/Game.json" in the assets. LoadSceneAsync reads and builds it over the next frames
// (while the current scene keeps running) and reports progress 0..1; with allowSceneActivation
// off, progress stops at 0.9 until it is switched on. Activation, in the frame step after the
// timed waits, destroys every root object that is not persistent, puts the new scene's objects in
// their place and then calls the scene-loaded listeners. A scene that fails to load (missing,
// malformed) never activates: its handle reports the error and the current scene stays.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Runtime;
class World;

class SceneLoadOperation {
public:
    // Set to false right after LoadSceneAsync to hold the new scene back once it is ready.
    bool allowSceneActivation = true;

    const std::string& SceneName() const { return name_; }
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool Failed() const { return !error_.empty(); }
    // One line: the file, the line or object path, the reason.
    const std::string& Error() const { return error_; }

private:
    friend class SceneManager;
    enum class Stage { Requested, Parsed, Built, Done, Failed };
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    std::string error_;
    Stage stage_ = Stage::Requested;
    struct Work;
    std::shared_ptr<Work> work_;
};

class SceneManager {
public:
    using SceneLoaded = std::function<void(const std::string& sceneName)>;

    explicit SceneManager(Runtime& runtime);
    ~SceneManager();

    static std::string ScenePath(std::string_view sceneName);

    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string sceneName);
    // Reads, builds and activates at once (the first scene, tools, tests). False, with the error
    // logged and in *error, when the scene cannot be loaded; the current scene then stays.
    // Call it between frames only: from a component, tween or wait it would free the objects whose
    // code is running. Inside a frame use LoadSceneAsync, which swaps at a fixed point.
    bool LoadScene(std::string_view sceneName, std::string* error = nullptr);
    // The name of the scene activated last (empty before the first).
    const std::string& ActiveSceneName() const { return active_; }
    void AddSceneLoadedListener(SceneLoaded listener) { loaded_.push_back(std::move(listener)); }

    // Once per frame, after the timed waits: advances loads in progress and activates them.
    void Advance();

private:
    void Step(SceneLoadOperation& op);
    void Activate(SceneLoadOperation& op);
    void Fail(SceneLoadOperation& op, std::string error);

    Runtime& runtime_;
    std::vector<std::shared_ptr<SceneLoadOperation>> loads_;
    std::vector<SceneLoaded> loaded_;
    std::string active_;
};

}  // namespace engine

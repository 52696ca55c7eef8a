/*
 * Loads a scene in steps kept on the operation itself: read the JSON, build it in a dormant
 * staging world, then copy the roots into the live world. Advance takes each queued operation one
 * step further per call, while LoadScene runs the same steps in a loop on an operation of its own
 * that never enters the queue. The staging world hangs on the operation's Work, so a failure
 * before activation has only to drop that Work.
 */
#include "engine/resources/SceneManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneBuilder.h"

namespace engine {

// The parsed file, then the scene built in a dormant world of its own, waiting to be copied in.
struct SceneLoadOperation::Work {
    nlohmann::json document;
    std::string file;
    // Owns the objects that roots points to, so the pointers are good only as long as this world
    // lives.
    std::unique_ptr<World> staging;
    std::vector<SceneObject*> roots;
};

namespace {
constexpr float kParsedProgress = 0.3f;
constexpr float kReadyProgress = 0.9f;
}  // namespace

SceneManager::SceneManager(Runtime& runtime) : runtime_(runtime) {}

SceneManager::~SceneManager() = default;

std::string SceneManager::ScenePath(std::string_view sceneName) {
    return "scenes/" + std::string(sceneName) + ".json";
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string sceneName) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = std::move(sceneName);
    op->work_ = std::make_shared<SceneLoadOperation::Work>();
    // The queue holds its own reference, so the load goes on even if the caller drops the handle.
    loads_.push_back(op);
    return op;
}

void SceneManager::Fail(SceneLoadOperation& op, std::string error) {
    Log::Error("scene \"" + op.name_ + "\" cannot be loaded: " + error);
    op.error_ = std::move(error);
    op.stage_ = SceneLoadOperation::Stage::Failed;
    // Frees the document and any staging world; the error text stays for whoever still holds the
    // handle.
    op.work_.reset();
}

// One stage per call, so the loading screen sees the progress move.
void SceneManager::Step(SceneLoadOperation& op) {
    using Stage = SceneLoadOperation::Stage;
    // Done and Failed have released work_, so callers must stop stepping an operation once it
    // reaches either stage.
    SceneLoadOperation::Work& work = *op.work_;
    Resources& resources = runtime_.GetResources();
    switch (op.stage_) {
        case Stage::Requested: {
            LoadError error;
            if (!resources.ReadJson(ScenePath(op.name_), work.document, error))
                return Fail(op, error.Message());
            work.file = error.file;
            op.stage_ = Stage::Parsed;
            op.progress_ = kParsedProgress;
            return;
        }
        case Stage::Parsed: {
            work.staging = std::make_unique<World>(runtime_);
            work.staging->SetDormant(true);
            SceneBuilder builder(resources, *work.staging, work.file);
            if (!builder.BuildScene(work.document)) return Fail(op, builder.Error().Message());
            work.roots = builder.Roots();
            // The objects are built, so a load held back by allowSceneActivation need not keep the
            // parsed JSON in memory.
            work.document = nlohmann::json();
            op.stage_ = Stage::Built;
            op.progress_ = kReadyProgress;
            return;
        }
        case Stage::Built:
            if (op.allowSceneActivation) Activate(op);
            return;
        case Stage::Done:
        case Stage::Failed:
            return;
    }
}

void SceneManager::Activate(SceneLoadOperation& op) {
    World& world = runtime_.GetWorld();
    // Must come before the copying, or the new objects that are not persistent would be cleared
    // along with the old ones.
    world.ClearNonPersistent();
    for (SceneObject* root : op.work_->roots) {
        if (root->IsDestroyed()) continue;
        SceneObject* copy = world.Instantiate(*root);
        // A component may have kept its object from its OnCreate (a keep-alive component).
        copy->SetPersistent(root->Persistent() || copy->Persistent());
    }
    // The copies are made, so the staging world and its originals can go before the listeners run.
    op.work_.reset();
    op.stage_ = SceneLoadOperation::Stage::Done;
    op.progress_ = 1;
    op.done_ = true;
    active_ = op.name_;
    // A copy: a listener may add listeners.
    std::vector<SceneLoaded> listeners = loaded_;
    for (const SceneLoaded& l : listeners) l(op.name_);
}

void SceneManager::Advance() {
    if (loads_.empty()) return;
    // Loads advance side by side; they activate in the order they were asked for.
    for (std::size_t i = 0; i < loads_.size(); ++i) {
        SceneLoadOperation& op = *loads_[i];
        // Only the front load may activate. If it is held back, later ones still read and build,
        // then wait at Built behind it.
        if (op.stage_ == SceneLoadOperation::Stage::Built && i > 0) continue;
        Step(op);
    }
    // Closes the gaps in place and keeps the request order: of A done, B built, C parsed, B and C
    // remain, and B may activate on the next call.
    std::size_t kept = 0;
    for (auto& op : loads_)
        if (op->stage_ != SceneLoadOperation::Stage::Done && op->stage_ != SceneLoadOperation::Stage::Failed)
            loads_[kept++] = op;
    loads_.resize(kept);
}

bool SceneManager::LoadScene(std::string_view sceneName, std::string* error) {
    SceneLoadOperation op;
    op.name_ = std::string(sceneName);
    op.work_ = std::make_shared<SceneLoadOperation::Work>();
    // Ends after three steps on success (Parsed, Built, Done), because allowSceneActivation is
    // true by default and nobody else can reach this operation to change it.
    while (op.stage_ != SceneLoadOperation::Stage::Done && op.stage_ != SceneLoadOperation::Stage::Failed)
        Step(op);
    if (error) *error = op.error_;
    return op.done_;
}

}  // namespace engine

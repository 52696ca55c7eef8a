// UI files (templates: one object tree with canvases, rect transforms, images, texts, buttons):
// any text either builds one root named by the file or by itself, or is refused with one reason
// naming the file; a refused file leaves nothing in the world it was built into.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Runtime.h"
#include "engine/resources/JsonText.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzRuntime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Runtime& runtime = fuzz::SharedRuntime();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json document;
    engine::LoadError parseError;
    if (!engine::ParseJsonText(text, document, parseError)) return 0;
    auto world = std::make_unique<engine::World>(runtime);
    world->SetDormant(true);
    engine::SceneBuilder builder(runtime.GetResources(), *world, "ui/fuzz.json");
    engine::SceneObject* root = builder.BuildTemplate(document, "fuzz");
    if (root) {
        FUZZ_CHECK(!root->Name().empty(), "a template's root has a name");
        FUZZ_CHECK(!root->Parent(), "a template's root is a root");
    } else {
        FUZZ_CHECK(builder.Error().Message().rfind("ui/fuzz.json", 0) == 0, "the reason names the file");
        FUZZ_CHECK(!builder.Error().reason.empty(), "a refused template says why");
        // What was built before the error goes, as the template loader does it.
        for (engine::SceneObject* partial : builder.Roots()) world->Destroy(partial);
        world->FlushDestroyed();
        FUZZ_CHECK(world->ObjectCount() == 0, "a refused template leaves nothing behind");
    }
    return 0;
}

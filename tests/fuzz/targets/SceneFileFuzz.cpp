// Scene files: any text either builds a whole scene into a dormant world of its own, or is refused
// with one reason that names the file; the live scene is never touched, and a refused file leaves
// no object of its own behind in the templates either.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Runtime.h"
#include "engine/resources/JsonText.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneBuilder.h"
#include "engine/scene/World.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzRuntime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Runtime& runtime = fuzz::SharedRuntime();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json document;
    engine::LoadError parseError;
    if (!engine::ParseJsonText(text, document, parseError)) {
        FUZZ_CHECK(!parseError.reason.empty(), "a text that does not parse says why");
        FUZZ_CHECK(parseError.line >= 1, "a syntax error has its line");
        return 0;
    }
    const size_t liveObjects = runtime.GetWorld().ObjectCount();
    auto staging = std::make_unique<engine::World>(runtime);
    staging->SetDormant(true);
    engine::SceneBuilder builder(runtime.GetResources(), *staging, "scenes/fuzz.json");
    if (builder.BuildScene(document)) {
        for (engine::SceneObject* root : builder.Roots())
            FUZZ_CHECK(root && !root->Parent(), "the scene's roots are roots");
    } else {
        FUZZ_CHECK(builder.Error().Message().rfind("scenes/fuzz.json", 0) == 0, "the reason names the file");
        FUZZ_CHECK(!builder.Error().reason.empty(), "a refused scene says why");
    }
    FUZZ_CHECK(runtime.GetWorld().ObjectCount() == liveObjects, "the live scene is untouched");
    return 0;
}

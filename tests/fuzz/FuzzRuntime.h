#pragma once
// The one runtime a fuzz target that builds scene data keeps for its whole run, on the shipped
// assets: made at the first input and never freed, so no input pays for starting it.

#include <utility>

#include "engine/core/Runtime.h"

namespace fuzz {

inline engine::Runtime& SharedRuntime() {
    static engine::Runtime* runtime = [] {
        engine::RuntimeDesc desc;
        desc.assetDir = QUORBITAL_ASSET_DIR;
        return new engine::Runtime(std::move(desc));
    }();
    return *runtime;
}

}  // namespace fuzz

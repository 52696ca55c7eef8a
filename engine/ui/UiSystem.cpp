#include "engine/ui/UiSystem.h"

namespace engine {

bool UiSystem::HitTest(Vector2 /*screenPoint*/) const {
    (void)world_;
    return false;
}

void UiSystem::ProcessPointer(const Input& /*input*/) {}

}  // namespace engine

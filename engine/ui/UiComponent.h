#pragma once
// The common base of the UI's components, so the UI system can sort an object's components by
// kind in one pass instead of one lookup per kind.

#include "engine/scene/Component.h"

namespace engine {

enum class UiKind { Canvas, RectTransform, Image, Text, Button };

class UiComponent : public Component {
public:
    virtual UiKind Kind() const = 0;
};

}  // namespace engine

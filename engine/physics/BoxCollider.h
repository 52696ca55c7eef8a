#pragma once
// A box-shaped hit area: a box of the given size around centre, both in the object's local
// space, so it moves, turns and scales with its object (a scaled parent may shear it, and the
// ray cast follows the shear exactly). Tag and layer are those of the object.
// Registers with the runtime's Physics while it exists.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class BoxCollider : public ComponentOf<BoxCollider> {
public:
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};

    BoxCollider() = default;
    BoxCollider(Vector3 center_, Vector3 size_) : center(center_), size(size_) {}

    const std::string& Tag() const;
    int Layer() const;
    bool CompareTag(std::string_view tag) const { return Tag() == tag; }

    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class Physics;
    // World-to-local of the object, refreshed when its transform version changes.
    mutable Matrix4 worldToLocal_{};
    mutable std::uint64_t cachedVersion_ = 0;
    mutable bool degenerate_ = false;  // a zero scale flattens the box: nothing can hit it
};

}  // namespace engine

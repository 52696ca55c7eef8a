#pragma once
// Places the board's camera so that the board, its waiting slots, the offered block's stand, the
// multiplier column, the pipe and the coin pile fill the part of the screen the HUD leaves free,
// at any window shape. The camera keeps its turn and its field of view and is only moved: nearer
// or farther along its view and sideways, until the framed shape touches the free area's edges
// on one axis and is centred on the other.
//
// The framed shape is a box on the board: its ground rectangle (frameMin.x … frameMax.x by
// frameMin.z … frameMax.z at height frameMin.y) and its back top edge (height frameMax.y along
// frameMax.z), where the pile and the pipe's riser stand.
//
// The free area: below the coin bar (topBand UI canvas units under the screen's top; the canvas
// is designHeight units high, or taller on a slim screen), above the tool buttons (bottomBand, a
// share of the screen's height, because the tool row grows with the canvas's height) and inside a
// share sideMargin of the width on each side.

#include "engine/math/Math.h"

namespace engine {
class Camera;
class SceneObject;
}  // namespace engine

namespace game {

class BoardCameraFit {
public:
    engine::Vector3 frameMin{-1, 0, -1};
    engine::Vector3 frameMax{1, 0.5f, 1};
    float topBand = 200;  // canvas units
    float bottomBand = 0.16f;
    float sideMargin = 0.025f;
    float designWidth = 1080, designHeight = 1920;

    // Takes the framed box from the board's objects: the corner cells, the waiting slots' pads,
    // the offered block's stand, the multiplier markers, a tall coin pile and the pipe. Missing
    // objects are left out; with none found the box stays as it is.
    void MeasureBoard(const engine::SceneObject* model, const engine::SceneObject* pipe);

    // The camera position that frames the box on a screen of the given size (pixels), for a
    // camera with this rotation and vertical field of view; start is where the search begins.
    engine::Vector3 FitPosition(engine::Vector3 start, engine::Quaternion rotation, float fieldOfView,
                                engine::Vector2 screen) const;

    // Moves the camera to frame the box on the current screen.
    void Apply(engine::Camera& camera) const;
};

}  // namespace game

#pragma once
// The off-screen frame: the scene is drawn into a plain buffer (which screenshots read, whatever
// part of the window is visible) and copied to the window. With multisampling it is drawn into a
// multisampled buffer first and resolved into the plain one.

#include <cstdint>
#include <vector>

#include "engine/platform/desktop/Gl.h"

namespace engine::desktop {

class FrameTarget {
public:
    FrameTarget() = default;
    ~FrameTarget() { Release(); }
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    // (Re)creates the buffers when the size changes. samples 0 or 1: no multisampling.
    bool Ensure(int width, int height, int samples);
    void BindForDrawing();
    // Resolves the drawing into the plain buffer and copies it to the window's back buffer.
    void ResolveAndBlit();
    // The resolved frame as RGBA rows, top row first.
    void ReadPixels(std::vector<std::uint8_t>& rgba) const;
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    void Release();
    int width_ = 0, height_ = 0, samples_ = 0;
    GLuint drawFbo_ = 0, drawColor_ = 0, drawDepth_ = 0;
    GLuint resolveFbo_ = 0, resolveColor_ = 0;
};

}  // namespace engine::desktop

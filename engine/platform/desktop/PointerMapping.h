#pragma once
// The one place where window coordinates become engine screen coordinates. GLFW reports the
// cursor in window units with the origin at the top left and y down; the engine wants framebuffer
// pixels with the origin at the bottom left and y up. On a high-density display the framebuffer
// has more pixels than the window has units.

#include "engine/math/Math.h"

namespace engine::desktop {

struct WindowMetrics {
    int windowWidth = 1, windowHeight = 1;            // window units
    int framebufferWidth = 1, framebufferHeight = 1;  // pixels
};

inline Vector2 WindowToScreen(double x, double y, const WindowMetrics& m) {
    const double sx = m.windowWidth > 0 ? static_cast<double>(m.framebufferWidth) / m.windowWidth : 1.0;
    const double sy = m.windowHeight > 0 ? static_cast<double>(m.framebufferHeight) / m.windowHeight : 1.0;
    return {static_cast<float>(x * sx), static_cast<float>((m.windowHeight - y) * sy)};
}

inline void ScreenToWindow(Vector2 p, const WindowMetrics& m, double& x, double& y) {
    const double sx = m.framebufferWidth > 0 ? static_cast<double>(m.windowWidth) / m.framebufferWidth : 1.0;
    const double sy =
        m.framebufferHeight > 0 ? static_cast<double>(m.windowHeight) / m.framebufferHeight : 1.0;
    x = p.x * sx;
    y = m.windowHeight - p.y * sy;
}

}  // namespace engine::desktop

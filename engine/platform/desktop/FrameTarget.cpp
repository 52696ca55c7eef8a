/*
 * Draws a frame off screen and hands it to the window through framebuffer blits. Ensure must run
 * before the other calls, because it builds the buffers and fixes the sample count they share. A
 * frame then goes from BindForDrawing to ResolveAndBlit, which leaves the window's framebuffer
 * bound, so the next frame has to bind again. ReadPixels looks at the plain buffer only, so with
 * multisampling it shows the frame last resolved.
 */
#include "engine/platform/desktop/FrameTarget.h"

#include <cstring>

#include "engine/core/Log.h"

namespace engine::desktop {

// Zeroing the names makes a second call harmless, and a target that never built anything makes no
// GL call here.
void FrameTarget::Release() {
    if (drawFbo_) glDeleteFramebuffers(1, &drawFbo_);
    if (drawColor_) glDeleteRenderbuffers(1, &drawColor_);
    if (drawDepth_) glDeleteRenderbuffers(1, &drawDepth_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
    drawFbo_ = drawColor_ = drawDepth_ = resolveFbo_ = resolveColor_ = 0;
    width_ = height_ = 0;
}

bool FrameTarget::Ensure(int width, int height, int samples) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    // One sample is the same as none, so 0 and 1 share one path and do not cause a rebuild between
    // them.
    if (samples < 2) samples = 0;
    if (width == width_ && height == height_ && samples == samples_ && resolveFbo_) return true;
    Release();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // With a limit of 4, a request for 8 becomes 4; a limit below 2 turns multisampling off.
    if (samples > maxSamples) samples = maxSamples >= 2 ? maxSamples : 0;
    width_ = width;
    height_ = height;
    samples_ = samples;

    // The plain frame: what screenshots read and what goes to the window.
    glGenRenderbuffers(1, &resolveColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &drawDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, drawDepth_);
    // A sample count of 0 gives ordinary storage, so this one depth buffer serves either
    // framebuffer.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    // Attachments of one framebuffer must agree in sample count, so a multisampled depth buffer
    // can't go with the plain colour buffer.
    if (samples == 0)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    // Multisampled: drawn into a buffer of its own, resolved into the plain frame.
    if (samples > 0) {
        glGenRenderbuffers(1, &drawColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, drawColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glGenFramebuffers(1, &drawFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth_);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) Log::Error("the off-screen frame buffer is incomplete");
    return ok && CheckGl("FrameTarget::Ensure");
}

void FrameTarget::BindForDrawing() {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_ ? drawFbo_ : resolveFbo_);
    glViewport(0, 0, width_, height_);
}

void FrameTarget::ResolveAndBlit() {
    if (drawFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // Equal rectangles are required when the source is multisampled; depth is not carried
        // over.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameTarget::ReadPixels(std::vector<std::uint8_t>& rgba) const {
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    rgba.resize(row * static_cast<std::size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    // Rows must be packed tightly to fit the vector: under an alignment of 8, a row of 3 pixels
    // would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL gives the bottom row first; images want the top row first.
    std::vector<std::uint8_t> swap(row);
    // With 5 rows, 0 swaps with 4 and 1 with 3, while the middle row stays put.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = rgba.data() + static_cast<std::size_t>(height_ - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // The frame is opaque; keep the file so even where blending left alpha below one.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

}  // namespace engine::desktop

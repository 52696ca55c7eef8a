/*
 * Converts between PNG files and 8-bit RGBA buffers through stb, with four bytes per pixel and
 * rows packed without padding.
 */
#include "engine/platform/desktop/Png.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

#include "engine/core/Log.h"

namespace engine::desktop {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    // The needed size is worked out in size_t, so the product does not overflow int. A 2 x 2 image
    // needs 16 bytes; a longer buffer is accepted.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Log::Error("screenshot has no pixels: " + path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Error("screenshot could not be written: " + path);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba) {
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    // Returning before the resize leaves rgba with its old contents on failure.
    if (!pixels) return false;
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::memcpy(rgba.data(), pixels, rgba.size());
    stbi_image_free(pixels);
    return true;
}

}  // namespace engine::desktop

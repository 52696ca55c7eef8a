#pragma once
// PNG textures by asset path, loaded once. A missing or unreadable file logs one line and draws
// as plain white from then on (no retry every frame).

#include <string>
#include <unordered_map>

#include "engine/platform/desktop/Gl.h"

namespace engine::desktop {

struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
};

class TextureCache {
public:
    explicit TextureCache(std::string assetDir) : assetDir_(std::move(assetDir)) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // `path` is relative to the asset folder, with or without ".png".
    const Texture& Get(const std::string& path);
    // A texture made from RGBA pixels under a name of the caller's choosing.
    const Texture& Put(const std::string& name, int width, int height, const unsigned char* rgba,
                       bool repeat);

private:
    std::string assetDir_;
    std::unordered_map<std::string, Texture> textures_;
};

}  // namespace engine::desktop

/*
 * Keeps GL textures in a map keyed by name and owns them until destruction, so a GL context must
 * be current both for uploads and for the destructor. Files are decoded to RGBA and go through the
 * same upload as pixels supplied by the caller. Returned references stay valid while the map
 * grows, since an unordered_map does not move its elements.
 */
#include "engine/platform/desktop/TextureCache.h"

#include <stb_image.h>

#include "engine/core/Log.h"

namespace engine::desktop {

TextureCache::~TextureCache() {
    for (auto& [name, texture] : textures_)
        if (texture.id) glDeleteTextures(1, &texture.id);
}

const Texture& TextureCache::Put(const std::string& name, int width, int height, const unsigned char* rgba,
                                 bool repeat) {
    Texture& t = textures_[name];
    // A name already in the map keeps its GL id and gets new contents, so batches that hold the id
    // stay usable.
    if (!t.id) glGenTextures(1, &t.id);
    t.width = width;
    t.height = height;
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

const Texture& TextureCache::Get(const std::string& path) {
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    std::string file = assetDir_ + "/" + path;
    // The size test keeps size() - 4 from wrapping below zero.
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".png") != 0) file += ".png";
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        Log::Warning("texture not loaded, drawn plain: " + file);
        return textures_[path];  // id 0: plain white
    }
    // Textures repeat so that scrolling materials (flowing light) can wrap.
    const Texture& t = Put(path, w, h, pixels, true);
    stbi_image_free(pixels);
    return t;
}

}  // namespace engine::desktop

#pragma once
// Named shader inputs: floats, 4-vectors (colours are stored as vectors) and texture paths.
// Entries keep the order in which they were first set, so a renderer can upload them in a
// predictable order. Setting an existing name again reuses its entry and does not allocate.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Math.h"

namespace engine {

class ShaderParams {
public:
    enum class Kind { Float, Vector, Texture };
    struct Entry {
        std::string name;
        Kind kind = Kind::Float;
        Vector4 value{};      // Float: value.x
        std::string texture;  // Texture: a path under assets/
    };

    // A name holds one kind at a time; setting another kind replaces it.
    void SetFloat(std::string_view name, float value);
    void SetVector(std::string_view name, Vector4 value);
    void SetColor(std::string_view name, const Color& color) {
        SetVector(name, {color.r, color.g, color.b, color.a});
    }
    void SetTexture(std::string_view name, std::string_view path);

    // The value under name when it holds that kind, else the fallback.
    float GetFloat(std::string_view name, float fallback = 0) const;
    Vector4 GetVector(std::string_view name, Vector4 fallback = {}) const;
    Color GetColor(std::string_view name, const Color& fallback = Color::White()) const;
    // Null when name holds no texture.
    const std::string* GetTexture(std::string_view name) const;

    const Entry* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    bool Remove(std::string_view name);
    void Clear() { entries_.clear(); }
    const std::vector<Entry>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }

private:
    Entry& Slot(std::string_view name, Kind kind);
    std::vector<Entry> entries_;
};

}  // namespace engine

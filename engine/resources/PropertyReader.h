#pragma once
// Reads the fields of one JSON object (a component's properties, an object's own keys) into
// values. Each Read leaves its value unchanged when the key is absent; a key holding the wrong
// kind of value is an error. Keys no Read asked for are reported by RejectUnread, so a misspelt
// field fails loudly instead of being ignored. The first error is kept; later reads do nothing.

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"

namespace engine {

class Resources;

// Finds the material a field names (the file's own table first, then a material file).
class MaterialLookup {
public:
    virtual MaterialRef FindMaterial(std::string_view name, std::string& error) = 0;

protected:
    ~MaterialLookup() = default;
};

class PropertyReader {
public:
    PropertyReader(const nlohmann::json& fields, Resources* resources, MaterialLookup* materials = nullptr)
        : fields_(fields), resources_(resources), materials_(materials) {}
    // A reader over a nested object, sharing this one's resources and material lookup.
    PropertyReader Nested(const nlohmann::json& fields) const {
        return PropertyReader(fields, resources_, materials_);
    }

    bool Has(std::string_view key) const;
    void Read(std::string_view key, float& out);
    void Read(std::string_view key, int& out);
    void Read(std::string_view key, bool& out);
    void Read(std::string_view key, std::string& out);
    void Read(std::string_view key, Vector2& out);  // [x, y]
    void Read(std::string_view key, Vector3& out);  // [x, y, z], [x, y] (z = 0), or one number for all three
    void Read(std::string_view key, Quaternion& out);  // [x, y, z] Euler degrees, or [x, y, z, w]
    void Read(std::string_view key, Color& out);  // "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] in 0..1
    void Read(std::string_view key, Vector4& out);      // [x, y, z, w]
    void Read(std::string_view key, MaterialRef& out);  // a material's name
    // Named shader inputs: {"name": number | [3 or 4 numbers] | "texture path"}; adds to out.
    void Read(std::string_view key, ShaderParams& out);
    template <class E>
    void ReadEnum(std::string_view key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
        std::string name;
        if (!ReadName(key, name)) return;
        for (const auto& [n, value] : names)
            if (name == n) {
                out = value;
                return;
            }
        std::string allowed;
        for (const auto& entry : names) allowed += std::string(allowed.empty() ? "" : ", ") + entry.first;
        FailField(key, "\"" + name + "\" is not one of: " + allowed);
    }
    // The raw value (null when absent), for fields a reader parses itself; marks the key read.
    const nlohmann::json* Take(std::string_view key);
    // Marks keys as known without reading them.
    void Skip(std::string_view key) { MarkRead(key); }

    // An error of the caller's own about a field.
    void FailField(std::string_view key, const std::string& reason);
    void Fail(std::string reason);
    // Fails on the first key that was neither read nor skipped.
    void RejectUnread();

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    Resources* GetResources() const { return resources_; }

private:
    const nlohmann::json* Field(std::string_view key);
    bool ReadName(std::string_view key, std::string& out);
    bool ReadFloats(std::string_view key, const nlohmann::json& value, float* out, int minCount, int maxCount,
                    int& count);
    void MarkRead(std::string_view key);
    void WrongKind(std::string_view key, const char* expected, const nlohmann::json& value);

    const nlohmann::json& fields_;
    Resources* resources_;
    MaterialLookup* materials_;
    std::vector<std::string> read_;
    std::string error_;
};

}  // namespace engine

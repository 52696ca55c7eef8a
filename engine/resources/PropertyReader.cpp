/*
 * Turns the fields of one JSON object into typed values while recording which keys were asked for
 * and the first thing that went wrong. The Read overloads go through Field, which marks the key
 * and yields nothing once an error is set, so a caller can list its reads without checking after
 * each one. When the last read is done the caller runs RejectUnread and then looks at Ok. The JSON
 * is held by reference and must outlive the reader.
 */
#include "engine/resources/PropertyReader.h"

#include <algorithm>
#include <cstdio>

#include "engine/resources/JsonText.h"

namespace engine {

// Does not mark the key, so one that is only tested here is still reported by RejectUnread.
bool PropertyReader::Has(std::string_view key) const {
    return fields_.is_object() && fields_.find(key) != fields_.end();
}

void PropertyReader::MarkRead(std::string_view key) {
    if (std::find(read_.begin(), read_.end(), key) == read_.end()) read_.emplace_back(key);
}

// Marks the key before any check, so an absent key still counts as known. Null means absent, not
// an object, or an earlier error; a non-null result therefore also tells the caller that error_ is
// still empty.
const nlohmann::json* PropertyReader::Field(std::string_view key) {
    MarkRead(key);
    if (!error_.empty() || !fields_.is_object()) return nullptr;
    auto it = fields_.find(key);
    return it == fields_.end() ? nullptr : &*it;
}

const nlohmann::json* PropertyReader::Take(std::string_view key) {
    return Field(key);
}

void PropertyReader::FailField(std::string_view key, const std::string& reason) {
    Fail("field \"" + std::string(key) + "\": " + reason);
}

void PropertyReader::Fail(std::string reason) {
    if (error_.empty()) error_ = std::move(reason);
}

void PropertyReader::WrongKind(std::string_view key, const char* expected, const nlohmann::json& value) {
    FailField(key, std::string("must be ") + expected + ", not " + JsonKindName(value));
}

// Must come after the last Read, Take or Skip, because a key not marked by then counts as unknown.
void PropertyReader::RejectUnread() {
    if (!error_.empty() || !fields_.is_object()) return;
    for (auto it = fields_.begin(); it != fields_.end(); ++it)
        if (std::find(read_.begin(), read_.end(), it.key()) == read_.end()) {
            Fail("unknown field \"" + it.key() + "\"");
            return;
        }
}

void PropertyReader::Read(std::string_view key, float& out) {
    const nlohmann::json* v = Field(key);
    if (!v) return;
    if (!v->is_number()) return WrongKind(key, "a number", *v);
    out = v->get<float>();
}

void PropertyReader::Read(std::string_view key, int& out) {
    const nlohmann::json* v = Field(key);
    if (!v) return;
    // A number written 3.0 is stored as floating point and refused here, while the float overload
    // takes both 3 and 3.0.
    if (!v->is_number_integer()) return WrongKind(key, "a whole number", *v);
    out = v->get<int>();
}

void PropertyReader::Read(std::string_view key, bool& out) {
    const nlohmann::json* v = Field(key);
    if (!v) return;
    if (!v->is_boolean()) return WrongKind(key, "true or false", *v);
    out = v->get<bool>();
}

void PropertyReader::Read(std::string_view key, std::string& out) {
    const nlohmann::json* v = Field(key);
    if (!v) return;
    if (!v->is_string()) return WrongKind(key, "a string", *v);
    out = v->get<std::string>();
}

// False covers an absent key and a wrong kind alike, but only the second sets an error.
bool PropertyReader::ReadName(std::string_view key, std::string& out) {
    const nlohmann::json* v = Field(key);
    if (!v) return false;
    if (!v->is_string()) {
        WrongKind(key, "a name (string)", *v);
        return false;
    }
    out = v->get<std::string>();
    return true;
}

// The buffer needs room for maxCount floats. A bad element stops the loop with earlier ones
// already written, so callers pass a local array and copy it to their result only on true.
bool PropertyReader::ReadFloats(std::string_view key, const nlohmann::json& value, float* out, int minCount,
                                int maxCount, int& count) {
    char expected[64];
    if (minCount == maxCount)
        std::snprintf(expected, sizeof expected, "an array of %d numbers", minCount);
    else
        std::snprintf(expected, sizeof expected, "an array of %d to %d numbers", minCount, maxCount);
    if (!value.is_array() || static_cast<int>(value.size()) < minCount ||
        static_cast<int>(value.size()) > maxCount) {
        WrongKind(key, expected, value);
        // The value came from Field, so error_ was empty before WrongKind set it, and this extends
        // that same message, for example with " of 5".
        if (value.is_array()) error_ += " of " + std::to_string(value.size());
        return false;
    }
    count = static_cast<int>(value.size());
    for (int i = 0; i < count; ++i) {
        const nlohmann::json& e = value[static_cast<std::size_t>(i)];
        if (!e.is_number()) {
            FailField(key, "element " + std::to_string(i) + " must be a number, not " + JsonKindName(e));
            return false;
        }
        out[i] = e.get<float>();
    }
    return true;
}

void PropertyReader::Read(std::string_view key, Vector2& out) {
    const nlohmann::json* v = Field(key);
    if (!v) return;
    float f[2];
    int n = 0;
    if (ReadFloats(key, *v, f, 2, 2, n)) out = {f[0], f[1]};
}

void PropertyReader::Read(std::string_view key, Vector3& out) {
    const nlohmann::json* v = Field(key);
    if (!v) return;
    if (v->is_number()) {
        float s = v->get<float>();
        out = {s, s, s};
        return;
    }
    // The zeros matter for the two-element form: [4, 7] gives (4, 7, 0), whatever z was before.
    float f[3] = {0, 0, 0};
    int n = 0;
    if (ReadFloats(key, *v, f, 2, 3, n)) out = {f[0], f[1], f[2]};
}

void PropertyReader::Read(std::string_view key, Quaternion& out) {
    const nlohmann::json* v = Field(key);
    if (!v) return;
    float f[4];
    int n = 0;
    if (!ReadFloats(key, *v, f, 3, 4, n)) return;
    if (n == 3) {
        out = Quaternion::Euler(f[0], f[1], f[2]);
        return;
    }
    Quaternion q{f[0], f[1], f[2], f[3]};
    // Four zeros have no direction to normalize. Other input need not have unit length, since it
    // is normalized below.
    if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0)
        return FailField(key, "a quaternion cannot be all zeros");
    out = q.Normalized();
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void PropertyReader::Read(std::string_view key, Color& out) {
    const nlohmann::json* v = Field(key);
    if (!v) return;
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        float channel[4] = {1, 1, 1, 1};
        // Each step takes two digits. In "#ff8000" i is 1, 3 and 5, giving 255/255 = 1, 128/255 =
        // about 0.5, and 0; channel[3] keeps its 1 because there is no fourth pair. Lengths 7 and
        // 9 leave an even number of digits, so s[i + 1] stays inside the string.
        for (std::size_t i = 1; ok && i < s.size(); i += 2) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            ok = hi >= 0 && lo >= 0;
            if (ok) channel[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!ok) return FailField(key, "\"" + s + "\" is not a colour like \"#rrggbb\" or \"#rrggbbaa\"");
        out = {channel[0], channel[1], channel[2], channel[3]};
        return;
    }
    float f[4] = {1, 1, 1, 1};
    int n = 0;
    if (ReadFloats(key, *v, f, 3, 4, n)) out = {f[0], f[1], f[2], f[3]};
}

void PropertyReader::Read(std::string_view key, Vector4& out) {
    const nlohmann::json* v = Field(key);
    if (!v) return;
    float f[4];
    int n = 0;
    if (ReadFloats(key, *v, f, 4, 4, n)) out = {f[0], f[1], f[2], f[3]};
}

void PropertyReader::Read(std::string_view key, MaterialRef& out) {
    const nlohmann::json* v = Field(key);
    if (!v) return;
    if (!v->is_string()) return WrongKind(key, "a material name (string)", *v);
    if (!materials_) return FailField(key, "materials cannot be looked up here");
    std::string error;
    MaterialRef m = materials_->FindMaterial(v->get_ref<const std::string&>(), error);
    if (!m) return FailField(key, error);
    out = std::move(m);
}

void PropertyReader::Read(std::string_view key, ShaderParams& out) {
    const nlohmann::json* v = Field(key);
    if (!v) return;
    if (!v->is_object()) return WrongKind(key, "an object of shader inputs", *v);
    // Each input goes into out as soon as it is read, so a failure leaves the earlier ones set.
    for (auto it = v->begin(); it != v->end(); ++it) {
        const nlohmann::json& value = it.value();
        std::string where = std::string(key) + "." + it.key();
        if (value.is_number()) {
            out.SetFloat(it.key(), value.get<float>());
        } else if (value.is_string()) {
            out.SetTexture(it.key(), value.get_ref<const std::string&>());
        } else {
            float f[4] = {0, 0, 0, 1};
            int n = 0;
            // Kinds other than number and string also land here and are reported under the joined
            // key, such as "params.tint". Three numbers leave the fourth at 1.
            if (!ReadFloats(where, value, f, 3, 4, n)) return;
            out.SetVector(it.key(), {f[0], f[1], f[2], f[3]});
        }
    }
}

}  // namespace engine

/*
 * Keeps named shader inputs in a list searched from the front. The setters go through Slot, which
 * finds or appends the entry and sets its kind; the typed getters go through Find and give the
 * fallback, or null, when the kind differs. A name has one entry at most.
 */
#include "engine/render/ShaderParams.h"

namespace engine {

ShaderParams::Entry& ShaderParams::Slot(std::string_view name, Kind kind) {
    for (Entry& e : entries_)
        if (e.name == name) {
            // A path left from an earlier texture is dropped when the name changes kind.
            if (e.kind != kind) e.texture.clear();
            e.kind = kind;
            return e;
        }
    // Growing the list may move it, so Entry pointers and references obtained earlier go stale.
    Entry& e = entries_.emplace_back();
    e.name.assign(name);
    e.kind = kind;
    return e;
}

void ShaderParams::SetFloat(std::string_view name, float value) {
    Slot(name, Kind::Float).value = {value, 0, 0, 0};
}

void ShaderParams::SetVector(std::string_view name, Vector4 value) {
    Slot(name, Kind::Vector).value = value;
}

void ShaderParams::SetTexture(std::string_view name, std::string_view path) {
    Slot(name, Kind::Texture).texture.assign(path);
}

const ShaderParams::Entry* ShaderParams::Find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

float ShaderParams::GetFloat(std::string_view name, float fallback) const {
    const Entry* e = Find(name);
    return e && e->kind == Kind::Float ? e->value.x : fallback;
}

Vector4 ShaderParams::GetVector(std::string_view name, Vector4 fallback) const {
    const Entry* e = Find(name);
    return e && e->kind == Kind::Vector ? e->value : fallback;
}

Color ShaderParams::GetColor(std::string_view name, const Color& fallback) const {
    const Entry* e = Find(name);
    if (!e || e->kind != Kind::Vector) return fallback;
    return {e->value.x, e->value.y, e->value.z, e->value.w};
}

const std::string* ShaderParams::GetTexture(std::string_view name) const {
    const Entry* e = Find(name);
    return e && e->kind == Kind::Texture ? &e->texture : nullptr;
}

bool ShaderParams::Remove(std::string_view name) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->name == name) {
            // Later entries shift down in order; erase invalidates the iterator, hence the
            // immediate return.
            entries_.erase(it);
            return true;
        }
    return false;
}

}  // namespace engine

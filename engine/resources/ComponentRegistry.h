#pragma once
// Component types by the names scene files use. Each entry makes a new component, finds an
// existing one on an object (so a file can change a template's component) and reads properties into
// it. The engine registers its own components; the game registers its own with Register<T>.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/resources/PropertyReader.h"
#include "engine/scene/SceneObject.h"

namespace engine {

class ComponentRegistry {
public:
    struct Entry {
        std::function<std::unique_ptr<Component>()> create;
        std::function<Component*(SceneObject&)> find;
        std::function<void(Component&, PropertyReader&)> read;  // may be empty: no properties
    };

    // read receives the component and the reader over its properties; absent fields keep the
    // component's own defaults (or, on a template's copy, the template's values).
    template <class T>
    void Register(std::string typeName, std::function<void(T&, PropertyReader&)> read = {}) {
        Entry e;
        e.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        e.find = [](SceneObject& o) -> Component* { return o.GetComponent<T>(); };
        if (read) e.read = [read](Component& c, PropertyReader& r) { read(static_cast<T&>(c), r); };
        entries_[std::move(typeName)] = std::move(e);
    }
    const Entry* Find(std::string_view typeName) const;

private:
    std::map<std::string, Entry, std::less<>> entries_;
};

// The engine's own component types.
void RegisterEngineComponents(ComponentRegistry& registry);
// The fields of a material (in a file's "materials" table or a material file).
void ReadMaterial(Material& material, PropertyReader& reader);

}  // namespace engine

/*
 * Builds scene objects from parsed JSON into a World, for whole scenes and for single templates.
 * BuildScene takes includes first, then the material table, then the objects; each entry passes
 * through BuildEntry, which expands repeats, to BuildOne, which makes or finds the object, sets
 * its fields, runs BuildComponents and goes back to BuildEntry for the children. The first failure
 * stops the build and is kept in error_ with the path of the object concerned. Objects already
 * made stay in the world, and those without a parent are listed in roots_ so that the caller can
 * remove them.
 */
#include "engine/resources/SceneBuilder.h"

#include <algorithm>

#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/JsonText.h"
#include "engine/resources/PropertyReader.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {

// The search resumes after the inserted text, so a replacement is not scanned again. With x = 2
// and y = 0, "lamp {x}-{y}" becomes "lamp 2-0".
void ReplaceAll(std::string& s, std::string_view what, const std::string& with) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

}  // namespace

SceneBuilder::SceneBuilder(Resources& resources, World& world, std::string file)
    : resources_(resources), world_(world) {
    // The file name is set up front, so Fail only has to add the object path and the reason.
    error_.file = std::move(file);
}

// An empty reason stands for "no error yet", so reason must not be empty. The deepest call fails
// first, and its path survives while the callers unwind. It returns false so that bool methods can
// return the call directly; those returning a pointer must return null themselves.
bool SceneBuilder::Fail(const std::string& path, std::string reason) {
    if (error_.reason.empty()) {
        error_.objectPath = path;
        error_.reason = std::move(reason);
    }
    return false;
}

// Readers created with this builder as their lookup call this for material fields. The file's own
// table wins; after that only a name with a slash is tried as an asset path, so "brick" must be in
// the table while "materials/brick" may be a file.
MaterialRef SceneBuilder::FindMaterial(std::string_view name, std::string& error) {
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    if (name.find('/') != std::string_view::npos) {
        if (MaterialRef m = resources_.Material(name)) return m;
        const LoadError* inner = resources_.Error(name);
        error = "material \"" + std::string(name) +
                "\" failed: " + (inner ? inner->Message() : std::string("not found"));
        return nullptr;
    }
    error = "no material \"" + std::string(name) + "\" in this file's \"materials\"";
    return nullptr;
}

bool SceneBuilder::ReadMaterials(const nlohmann::json* table) {
    if (!table) return true;
    if (!table->is_object())
        return Fail("", std::string("\"materials\" must be an object of named materials, not ") +
                            JsonKindName(*table));
    for (auto it = table->begin(); it != table->end(); ++it) {
        if (!it.value().is_object()) return Fail("", "material \"" + it.key() + "\" must be an object");
        auto material = std::make_shared<Material>();
        // The name is the table key, and the description itself is read with the same field rules
        // as a material file.
        material->name = it.key();
        PropertyReader r(it.value(), &resources_, this);
        ReadMaterial(*material, r);
        r.RejectUnread();
        if (!r.Ok()) return Fail("", "material \"" + it.key() + "\": " + r.Error());
        // Stored only once it has been read without error. The map shares ownership with whatever
        // takes the MaterialRef.
        materials_[it.key()] = std::move(material);
    }
    return true;
}

// Each included file gets a builder of its own on the same world. Its objects become visible to
// this file, but its material table does not. Nothing filters duplicates, so a path listed twice
// is built twice.
bool SceneBuilder::BuildIncludes(const nlohmann::json& list) {
    if (!list.is_array())
        return Fail("",
                    std::string("\"include\" must be an array of scene paths, not ") + JsonKindName(list));
    for (const nlohmann::json& entry : list) {
        if (!entry.is_string()) return Fail("", "\"include\" holds scene paths (strings)");
        const std::string& path = entry.get_ref<const std::string&>();
        // This limit is what ends a cycle: when a file includes itself, every level adds one to
        // the depth, and the builder at depth 8 refuses to open another.
        if (includeDepth_ >= 8)
            return Fail("", "include \"" + path + "\": files include each other too deeply");
        nlohmann::json doc;
        LoadError error;
        if (!resources_.ReadJson(path, doc, error))
            return Fail("", "include \"" + path + "\" failed: " + error.Message());
        SceneBuilder inner(resources_, world_, error.file);
        inner.includeDepth_ = includeDepth_ + 1;
        bool ok = inner.BuildScene(doc);
        // Copied before the result is checked, so that objects from an include that failed halfway
        // are still listed in this builder's roots_.
        roots_.insert(roots_.end(), inner.roots_.begin(), inner.roots_.end());
        if (!ok) return Fail("", "include \"" + path + "\" failed: " + inner.Error().Message());
    }
    return true;
}

bool SceneBuilder::BuildScene(const nlohmann::json& document) {
    if (!document.is_object())
        return Fail("", std::string("a scene file must hold an object, not ") + JsonKindName(document));
    PropertyReader top(document, &resources_);
    const nlohmann::json* include = top.Take("include");
    const nlohmann::json* materials = top.Take("materials");
    const nlohmann::json* objects = top.Take("objects");
    // Runs before anything is built, so a misspelt top-level key fails with the world untouched.
    top.RejectUnread();
    if (!top.Ok()) return Fail("", top.Error());
    // Includes come before this file's objects so that a "patch" entry can find what they created.
    // The materials must be in place before the objects whose components name them.
    if (include && !BuildIncludes(*include)) return false;
    if (!ReadMaterials(materials)) return false;
    if (!objects) return Fail("", "a scene file needs \"objects\"");
    if (!objects->is_array())
        return Fail("", std::string("\"objects\" must be an array, not ") + JsonKindName(*objects));
    for (std::size_t i = 0; i < objects->size(); ++i)
        if (!BuildEntry((*objects)[i], nullptr, "", static_cast<int>(i))) return false;
    return true;
}

SceneObject* SceneBuilder::BuildTemplate(const nlohmann::json& document, const std::string& defaultName) {
    if (!document.is_object()) {
        Fail("", std::string("a template file must hold one object, not ") + JsonKindName(document));
        return nullptr;
    }
    // The caller needs exactly one root, and BuildOne is called directly below, so a repeat would
    // not be expanded.
    if (document.contains("repeat")) {
        Fail("", "a template file holds one object; \"repeat\" belongs to objects inside it");
        return nullptr;
    }
    auto materials = document.find("materials");
    if (!ReadMaterials(materials == document.end() ? nullptr : &*materials)) return nullptr;
    // A non-null defaultName also tells BuildOne that this is the root of a template file.
    // Children get null and so must bring a name, template or patch of their own.
    return BuildOne(document, nullptr, "", 0, Placement{}, &defaultName);
}

bool SceneBuilder::BuildEntry(const nlohmann::json& desc, SceneObject* parent, const std::string& parentPath,
                              int index) {
    // Anything that is not an object goes on to BuildOne too, which reports it.
    if (!desc.is_object() || !desc.contains("repeat"))
        return BuildOne(desc, parent, parentPath, index, {}, nullptr);

    // Copies on a grid: "repeat": {"x": columns, "y": rows} (or a count), "step": {"x": [..], "y": [..]}.
    const std::string here = parentPath + "/#" + std::to_string(index);
    int nx = 1, ny = 1;
    Vector3 stepX{}, stepY{};
    const nlohmann::json& repeat = desc["repeat"];
    if (repeat.is_number_integer()) {
        nx = repeat.get<int>();
    } else if (repeat.is_object()) {
        PropertyReader r(repeat, &resources_);
        // A missing count stays 1, so {"x": 5} is a single row of five.
        r.Read("x", nx);
        r.Read("y", ny);
        r.RejectUnread();
        if (!r.Ok()) return Fail(here, "repeat: " + r.Error());
    } else {
        return Fail(here, std::string("\"repeat\" must be a count or {\"x\": .., \"y\": ..}, not ") +
                              JsonKindName(repeat));
    }
    // The product is limited, not each count: 1000 by 100 passes, 1000 by 101 is refused.
    if (nx < 1 || ny < 1 || static_cast<long>(nx) * ny > 100000)
        return Fail(here, "repeat counts must be 1 to 100000 in all");
    if (auto it = desc.find("step"); it != desc.end()) {
        if (!it->is_object())
            return Fail(here, std::string("\"step\" must be an object, not ") + JsonKindName(*it));
        PropertyReader r(*it, &resources_);
        r.Read("x", stepX);
        r.Read("y", stepY);
        r.RejectUnread();
        if (!r.Ok()) return Fail(here, "step: " + r.Error());
    }
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            // With step x [2, 0, 0] and step y [0, 1, 0], the copy at x = 2, y = 1 is offset by
            // (4, 1, 0). The first copy has no offset and stays at the described position.
            Placement p{x, y, true, stepX * static_cast<float>(x) + stepY * static_cast<float>(y)};
            if (!BuildOne(desc, parent, parentPath, index, p, nullptr)) return false;
        }
    return true;
}

SceneObject* SceneBuilder::BuildOne(const nlohmann::json& desc, SceneObject* parent,
                                    const std::string& parentPath, int index, const Placement& placement,
                                    const std::string* defaultName) {
    // Until the object has a name, errors point to it by its place in the list, such as "/Car/#2".
    std::string here = parentPath + "/#" + std::to_string(index);
    if (!desc.is_object()) {
        Fail(here, std::string("an object description must be a JSON object, not ") + JsonKindName(desc));
        return nullptr;
    }
    PropertyReader keys(desc, &resources_);
    // BuildEntry deals with these two keys; they are marked here so that RejectUnread accepts
    // them.
    keys.Skip("repeat");
    keys.Skip("step");
    if (defaultName) keys.Skip("materials");  // a template file's own table, read already
    std::string name, templatePath, patchPath;
    bool hasName = keys.Has("name");
    keys.Read("name", name);
    keys.Read("template", templatePath);
    keys.Read("patch", patchPath);
    if (!keys.Ok()) {
        Fail(here, keys.Error());
        return nullptr;
    }
    // Outside a repeat, "{x}" and "{y}" stay in the name as written.
    if (placement.repeated) {
        ReplaceAll(name, "{x}", std::to_string(placement.x));
        ReplaceAll(name, "{y}", std::to_string(placement.y));
    }

    SceneObject* object = nullptr;
    bool changeExisting = false;  // a template copy or a patched object: listed components change theirs
    if (!patchPath.empty()) {
        here = parentPath + "/" + patchPath;
        if (!templatePath.empty()) {
            Fail(here, "an object cannot be both a patch and a template copy");
            return nullptr;
        }
        // Inside "children" the search starts at the parent, so an entry using a template can
        // patch parts of its own copy. A patched object is not added to roots_, because this entry
        // did not create it.
        object = parent ? parent->Find(patchPath) : world_.Find(patchPath);
        if (!object) {
            Fail(here, "nothing to patch: no object \"" + patchPath + "\" under " +
                           (parentPath.empty() ? std::string("the scene") : parentPath));
            return nullptr;
        }
        changeExisting = true;
    } else if (!templatePath.empty()) {
        SceneObject* templ = resources_.Template(templatePath);
        if (!templ) {
            const LoadError* inner = resources_.Error(templatePath);
            Fail(parentPath + "/" + (hasName ? name : templatePath),
                 "template \"" + templatePath +
                     "\" failed: " + (inner ? inner->Message() : std::string("not found")));
            return nullptr;
        }
        object = world_.Instantiate(*templ, parent);
        // Listed as soon as it exists, before the fields below can fail, so Resources::Template
        // can destroy a half-built tree.
        if (!parent) roots_.push_back(object);
        changeExisting = true;
    } else {
        if (!hasName && defaultName) {
            name = *defaultName;
            hasName = true;
        }
        if (!hasName || name.empty()) {
            Fail(here, "an object needs a \"name\" (or a \"template\" or \"patch\")");
            return nullptr;
        }
        object = world_.Create(name, parent);
        if (!parent) roots_.push_back(object);
    }
    // For a template copy or a patch, a given "name" renames the object; without one it keeps the
    // name it has.
    if (hasName) object->SetName(name);
    here = parentPath + "/" + object->Name();

    // The object's present values serve as defaults, because Read leaves a value alone when its
    // key is absent. A patch that gives only "layer" thus keeps the object's tag, scale and the
    // rest.
    bool active = object->ActiveSelf(), persistent = object->Persistent();
    std::string tag = object->Tag();
    int layer = object->Layer();
    Vector3 position = object->LocalPosition(), scale = object->LocalScale();
    Quaternion rotation = object->LocalRotation();
    keys.Read("active", active);
    keys.Read("persistent", persistent);
    keys.Read("tag", tag);
    keys.Read("layer", layer);
    keys.Read("position", position);
    keys.Read("rotation", rotation);
    keys.Read("scale", scale);
    const nlohmann::json* components = keys.Take("components");
    const nlohmann::json* children = keys.Take("children");
    // The values are still in locals at this point, so an unknown key or wrong kind fails before
    // any setter below has run.
    keys.RejectUnread();
    if (!keys.Ok()) {
        Fail(here, keys.Error());
        return nullptr;
    }
    if (layer < 0 || layer > 31) {
        Fail(here, "field \"layer\": must be 0 to 31");
        return nullptr;
    }
    object->SetActive(active);
    object->SetPersistent(persistent);
    object->SetTag(tag);
    object->SetLayer(layer);
    // The offset is added to whatever position holds: a template at (0, 2, 0) repeated with offset
    // (4, 0, 0) and no "position" key ends up at (4, 2, 0).
    object->SetLocalPosition(position + placement.offset);
    object->SetLocalRotation(rotation);
    object->SetLocalScale(scale);

    if (components && !BuildComponents(*components, *object, changeExisting, here)) return nullptr;
    if (children) {
        if (!children->is_array()) {
            Fail(here, std::string("field \"children\": must be an array, not ") + JsonKindName(*children));
            return nullptr;
        }
        // Children may themselves repeat, patch or use templates. The first that fails ends the
        // whole build.
        for (std::size_t i = 0; i < children->size(); ++i)
            if (!BuildEntry((*children)[i], object, here, static_cast<int>(i))) return nullptr;
    }
    return object;
}

bool SceneBuilder::BuildComponents(const nlohmann::json& list, SceneObject& object, bool changeExisting,
                                   const std::string& path) {
    if (!list.is_array())
        return Fail(path, std::string("field \"components\": must be an array, not ") + JsonKindName(list));
    // Only components the object had before this list count as "existing": two entries of one type
    // in a list make two components.
    std::vector<Component*> before;
    // The pointers are only compared with, never followed. For a newly created object the list
    // stays empty and every entry makes a new component.
    if (changeExisting)
        for (const auto& c : object.Components()) before.push_back(c.get());
    const ComponentRegistry& registry = resources_.Components();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& desc = list[i];
        std::string where = "component #" + std::to_string(i);
        if (!desc.is_object()) return Fail(path, where + " must be an object, not " + JsonKindName(desc));
        auto typeIt = desc.find("type");
        if (typeIt == desc.end() || !typeIt->is_string()) return Fail(path, where + " needs a \"type\" name");
        const std::string& type = typeIt->get_ref<const std::string&>();
        const ComponentRegistry::Entry* entry = registry.Find(type);
        if (!entry) return Fail(path, "unknown component type \"" + type + "\"");

        Component* existing = changeExisting ? entry->find(object) : nullptr;
        // Say a template copy has no component of a type and the list has two entries of it. The
        // first attaches a new one; the second then finds that one, sees it is not in before, and
        // makes another.
        if (existing && std::find(before.begin(), before.end(), existing) == before.end()) existing = nullptr;
        std::unique_ptr<Component> fresh;
        Component* target = existing;
        if (!target) {
            fresh = entry->create();
            target = fresh.get();
        }
        // Passing this builder as the lookup lets component fields name materials from the file's
        // table.
        PropertyReader reader(desc, &resources_, this);
        reader.Skip("type");
        bool enabled = target->Enabled();
        reader.Read("enabled", enabled);
        // A type without a read function accepts only "type" and "enabled"; RejectUnread reports
        // other keys.
        if (entry->read) entry->read(*target, reader);
        reader.RejectUnread();
        if (!reader.Ok()) return Fail(path, "component \"" + type + "\": " + reader.Error());
        target->SetEnabled(enabled);
        // Attached last, when its fields and enabled state are set. If reading fails, the new
        // component is freed with fresh and the object never receives it. An existing component is
        // changed in place instead.
        if (fresh) object.Attach(std::move(fresh));
    }
    return true;
}

}  // namespace engine

#pragma once
// Turns scene-file JSON into scene objects (the format is described in docs/scene-format.md).
// Builds into a dormant world; the caller copies the result into the live world, so a file that
// fails half-way leaves the live scene untouched.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/resources/LoadError.h"
#include "engine/resources/PropertyReader.h"
#include "engine/scene/World.h"

namespace engine {

class Resources;

class SceneBuilder : public MaterialLookup {
public:
    // file: the asset path of the document, for errors.
    SceneBuilder(Resources& resources, World& world, std::string file);

    // A scene document {"objects": [...]}: every object becomes a root. False on the first error.
    bool BuildScene(const nlohmann::json& document);
    // A template document (one object description): its root, named defaultName unless it says.
    SceneObject* BuildTemplate(const nlohmann::json& document, const std::string& defaultName);

    const LoadError& Error() const { return error_; }
    // A name from the document's "materials" table, or a material file's asset path.
    MaterialRef FindMaterial(std::string_view name, std::string& error) override;
    // The roots built so far, in file order.
    const std::vector<SceneObject*>& Roots() const { return roots_; }

private:
    struct Placement {
        int x = 0, y = 0;
        bool repeated = false;
        Vector3 offset{};
    };
    bool BuildEntry(const nlohmann::json& desc, SceneObject* parent, const std::string& parentPath,
                    int index);
    SceneObject* BuildOne(const nlohmann::json& desc, SceneObject* parent, const std::string& parentPath,
                          int index, const Placement& placement, const std::string* defaultName);
    bool BuildComponents(const nlohmann::json& list, SceneObject& object, bool changeExisting,
                         const std::string& path);
    bool Fail(const std::string& path, std::string reason);
    bool ReadMaterials(const nlohmann::json* table);
    bool BuildIncludes(const nlohmann::json& list);

    Resources& resources_;
    World& world_;
    LoadError error_;
    std::vector<SceneObject*> roots_;
    std::map<std::string, MaterialRef, std::less<>> materials_;
    int includeDepth_ = 0;
};

}  // namespace engine

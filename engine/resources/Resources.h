#pragma once
// Assets by path, relative to the runtime's asset folder, each loaded once and kept: JSON
// documents, text files, raw bytes and templates (object trees from template files, to copy with
// World::Instantiate). A failed load is remembered too: it is reported once (one log line) and not
// tried again; Error(path) tells why. Paths may leave out the file's extension.

#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/LoadError.h"

namespace engine {

class Runtime;
class World;
class SceneObject;

class Resources {
public:
    explicit Resources(Runtime& runtime);
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    const std::string& AssetDir() const { return assetDir_; }
    // The asset path of the file meant: the path itself when a file has it, else the path with the
    // first extension that names a file; empty when there is none, or when the path is absolute or
    // climbs out of the asset folder with "..".
    std::string Resolve(std::string_view path, std::initializer_list<std::string_view> extensions) const;

    // Each returns the cached value, or null when the load failed (now or before).
    const nlohmann::json* Json(std::string_view path);               // ".json" may be left out
    const std::string* Text(std::string_view path);                  // ".txt" or ".json" may be left out
    const std::vector<unsigned char>* Bytes(std::string_view path);  // the exact file name
    // The root of a template, in the template world (dormant: copy it, do not change it).
    SceneObject* Template(std::string_view path);  // ".json" may be left out
    // A material file (its fields as in a "materials" table); shared by every renderer naming it.
    MaterialRef Material(std::string_view path);  // ".json" may be left out
    // Why the last load of path (of any kind) failed; null when it did not.
    const LoadError* Error(std::string_view path) const;

    // Reads and parses a JSON file without caching it (scene files).
    bool ReadJson(std::string_view path, nlohmann::json& out, LoadError& error) const;

    ComponentRegistry& Components() { return components_; }
    const ComponentRegistry& Components() const { return components_; }
    World& TemplateWorld() { return *templates_; }
    Runtime& GetRuntime() { return runtime_; }

private:
    template <class T>
    struct Entry {
        std::unique_ptr<T> value;
    };
    bool ReadFile(std::string_view resolved, std::string& out) const;
    void Remember(std::string_view path, LoadError error);

    Runtime& runtime_;
    std::string assetDir_;
    ComponentRegistry components_;
    std::unique_ptr<World> templates_;
    std::map<std::string, Entry<nlohmann::json>, std::less<>> json_;
    std::map<std::string, Entry<std::string>, std::less<>> text_;
    std::map<std::string, Entry<std::vector<unsigned char>>, std::less<>> bytes_;
    std::map<std::string, SceneObject*, std::less<>> templateRoots_;
    std::map<std::string, MaterialRef, std::less<>> materials_;
    std::map<std::string, LoadError, std::less<>> errors_;
    std::vector<std::string> loadingTemplates_;  // to refuse a template that contains itself
};

}  // namespace engine

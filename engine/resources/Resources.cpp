/*
 * Loads assets on first request and answers later requests from one map per kind. A path goes
 * through Resolve to find the real file, then ReadFile, then parsing or building, and the outcome
 * is stored under the path as the caller spelled it. Failures are stored as null and their reasons
 * go to errors_, which the kinds share. Templates are built by a SceneBuilder into a separate
 * dormant world, and that builder can call back into Template and Material while it runs.
 */
#include "engine/resources/Resources.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/resources/JsonText.h"
#include "engine/resources/SceneBuilder.h"

namespace engine {

namespace {

// Directories do not count, so with a folder "lamp" beside "lamp.json", Resolve("lamp") goes on to
// the extension and finds the file.
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Compares whole segments between slashes of either kind: "a/../b" is refused, "a..b" is not. The
// loop bound includes path.size() so that substr is never given a start beyond the end, which
// would throw.
bool SafeAssetPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// Gives the default name of a material or template: "props/lamp.json" becomes "lamp". A leading
// dot is not taken as the start of an extension.
std::string BaseName(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace

Resources::Resources(Runtime& runtime) : runtime_(runtime), assetDir_(runtime.AssetDir()) {
    RegisterEngineComponents(components_);
    templates_ = std::make_unique<World>(runtime);
    templates_->SetDormant(true);
}

// Defined here because the header only forward-declares World, and unique_ptr needs the complete
// type to delete it.
Resources::~Resources() = default;

// The result is still relative to the asset folder; ReadFile puts the folder in front again.
std::string Resources::Resolve(std::string_view path,
                               std::initializer_list<std::string_view> extensions) const {
    if (!SafeAssetPath(path)) return {};
    std::string base = assetDir_ + "/";
    std::string exact(path);
    if (IsFile(base + exact)) return exact;
    for (std::string_view ext : extensions) {
        std::string candidate = exact + std::string(ext);
        if (IsFile(base + candidate)) return candidate;
    }
    return {};
}

// Does not check the path itself, so callers pass what Resolve returned and handle an empty result
// first.
bool Resources::ReadFile(std::string_view resolved, std::string& out) const {
    std::ifstream in(assetDir_ + "/" + std::string(resolved), std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The message is logged before error is moved into the map. A later failure of the same path
// replaces the stored one.
void Resources::Remember(std::string_view path, LoadError error) {
    Log::Error("cannot load " + error.Message());
    errors_.insert_or_assign(std::string(path), std::move(error));
}

const LoadError* Resources::Error(std::string_view path) const {
    auto it = errors_.find(path);
    return it == errors_.end() ? nullptr : &it->second;
}

bool Resources::ReadJson(std::string_view path, nlohmann::json& out, LoadError& error) const {
    std::string resolved = Resolve(path, {".json"});
    error = LoadError{};
    // Set on success as well: Template and SceneBuilder::BuildIncludes hand error.file to the
    // builder as the name of the file being built.
    error.file = resolved.empty() ? std::string(path) : resolved;
    if (resolved.empty()) {
        error.reason = SafeAssetPath(path) ? "no such file in the assets" : "not a path inside the assets";
        return false;
    }
    std::string text;
    if (!ReadFile(resolved, text)) {
        error.reason = "cannot be read";
        return false;
    }
    return ParseJsonText(text, out, error);
}

const nlohmann::json* Resources::Json(std::string_view path) {
    auto it = json_.find(path);
    if (it != json_.end()) return it->second.value.get();
    // The entry is made before loading, so a failure leaves a null value that the lookup above
    // finds next time, without another attempt or log line. Text and Bytes work the same way.
    Entry<nlohmann::json>& entry = json_[std::string(path)];
    auto doc = std::make_unique<nlohmann::json>();
    LoadError error;
    if (ReadJson(path, *doc, error))
        entry.value = std::move(doc);
    else
        Remember(path, std::move(error));
    return entry.value.get();
}

const std::string* Resources::Text(std::string_view path) {
    auto it = text_.find(path);
    if (it != text_.end()) return it->second.value.get();
    Entry<std::string>& entry = text_[std::string(path)];
    std::string resolved = Resolve(path, {".txt", ".json"});
    auto text = std::make_unique<std::string>();
    // An empty file is a success and gives a pointer to an empty string, not null.
    if (!resolved.empty() && ReadFile(resolved, *text))
        entry.value = std::move(text);
    else
        Remember(path, LoadError{.file = std::string(path), .reason = "no such text file in the assets"});
    return entry.value.get();
}

const std::vector<unsigned char>* Resources::Bytes(std::string_view path) {
    auto it = bytes_.find(path);
    if (it != bytes_.end()) return it->second.value.get();
    Entry<std::vector<unsigned char>>& entry = bytes_[std::string(path)];
    std::string resolved = Resolve(path, {});
    std::string data;
    if (!resolved.empty() && ReadFile(resolved, data))
        entry.value = std::make_unique<std::vector<unsigned char>>(data.begin(), data.end());
    else
        Remember(path, LoadError{.file = std::string(path), .reason = "no such file in the assets"});
    return entry.value.get();
}

MaterialRef Resources::Material(std::string_view path) {
    auto it = materials_.find(path);
    if (it != materials_.end()) return it->second;
    // The slot stays null until the material has been read in full, so each early return below
    // leaves the failure cached.
    MaterialRef& slot = materials_[std::string(path)];
    nlohmann::json doc;
    LoadError error;
    if (!ReadJson(path, doc, error)) {
        Remember(path, std::move(error));
        return nullptr;
    }
    if (!doc.is_object()) {
        error.reason = std::string("a material file must hold an object, not ") + JsonKindName(doc);
        Remember(path, std::move(error));
        return nullptr;
    }
    auto material = std::make_shared<engine::Material>();
    material->name = BaseName(path);
    // No material lookup is passed, so a field read as a MaterialRef would fail here.
    PropertyReader reader(doc, this);
    ReadMaterial(*material, reader);
    reader.RejectUnread();
    if (!reader.Ok()) {
        error.reason = reader.Error();
        Remember(path, std::move(error));
        return nullptr;
    }
    slot = std::move(material);
    return slot;
}

SceneObject* Resources::Template(std::string_view path) {
    auto it = templateRoots_.find(path);
    if (it != templateRoots_.end()) return it->second;
    std::string key(path);
    if (std::find(loadingTemplates_.begin(), loadingTemplates_.end(), key) != loadingTemplates_.end()) {
        // Not cached: the outer load fails with this reason and caches its own failure.
        errors_.insert_or_assign(key, LoadError{.file = key, .reason = "the template contains itself"});
        return nullptr;
    }
    nlohmann::json doc;
    LoadError error;
    SceneObject* root = nullptr;
    if (ReadJson(path, doc, error)) {
        // The key is on the stack only while its own file is being built. If A uses B and B uses
        // A, the inner request for A finds it here and returns null, so B fails and then A does.
        loadingTemplates_.push_back(key);
        SceneBuilder builder(*this, *templates_, error.file);
        root = builder.BuildTemplate(doc, BaseName(path));
        loadingTemplates_.pop_back();
        if (!root) {
            error = builder.Error();
            // Drop what was built before the error.
            for (SceneObject* partial : builder.Roots()) templates_->Destroy(partial);
            templates_->FlushDestroyed();
        }
    }
    templateRoots_[key] = root;
    if (!root) Remember(key, std::move(error));
    return root;
}

}  // namespace engine

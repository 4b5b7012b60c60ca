/*
 * Builds object hierarchies from JSON, either from template files, from text or from scene files.
 * Each entry point obtains parsed JSON, holds a DeferAwake for the whole build, and hands the
 * nodes to a Builder, which recurses through children and nested templates. Parsed template files
 * are shared through a process-wide cache, while scene files and text are parsed on each call.
 * Object references are collected in a JsonReadContext during the build and resolved only once the
 * hierarchy it covers exists, so a field may name an object that comes later in the JSON.
 */
#include "platform/core/Templates.h"

#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <system_error>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

constexpr int kMaxNesting = 16;  // templates inside templates; deeper means a loop

// A template read once: its objects, and its file's name for messages (worked out once, as
// finding the content folder asks the file system).
struct LoadedTemplate {
    // Null when the file was absent or held no usable object; BuildTemplate then gives up on that
    // template.
    std::shared_ptr<const Json> root;
    std::string file;
};

using TemplateCache = std::map<std::string, LoadedTemplate, std::less<>>;

TemplateCache& cache() {
    // Lives to the end of the process and is never torn down: freeing the parsed templates'
    // hundreds of thousands of JSON nodes at exit cost every run of every tool about half a
    // millisecond, for memory the system takes back at once. (It holds memory only.)
    alignas(TemplateCache) static unsigned char storage[sizeof(TemplateCache)];
    static TemplateCache* const c = ::new (storage) TemplateCache();
    return *c;
}

// Failures are cached as well as successes: a missing file is logged on the first request, and
// later requests get the same null root silently until Templates::Clear. The returned reference
// stays valid while other templates are added, since map nodes don't move, but not across a Clear.
const LoadedTemplate& LoadTemplate(std::string_view path) {
    auto& c = cache();
    if (auto it = c.find(path); it != c.end()) return it->second;
    const std::filesystem::path file = Templates::FileFor(path);
    std::shared_ptr<const Json> parsed;
    std::error_code ec;
    // With an error_code, exists reports a file system failure as false instead of throwing.
    if (!std::filesystem::exists(file, ec)) {
        Log::Error("template \"" + std::string(path) + "\" not found (" + file.string() + ")");
    } else if (std::optional<Json> j = LoadJsonFile(file.string())) {
        if (j->is_object()) {
            parsed = std::make_shared<const Json>(std::move(*j));
        } else {
            Log::Error(file.string() + ": a template must be one object");
        }
    }
    return c.emplace(std::string(path), LoadedTemplate{parsed, file.string()}).first->second;
}

// One Builder serves one source, whose name prefixes its messages; a nested template gets its own
// Builder and its own reference context.
class Builder {
public:
    Builder(Scene& scene, std::string source) : scene_(scene), source_(std::move(source)) {}

    // Builds one node and its children; references resolve within `ctx`.
    GameObject* Build(const Json& node, Transform* parent, JsonReadContext& ctx, int depth) {
        if (!node.is_object()) {
            Log::Error(source_ + ": an object node must be a JSON object");
            return nullptr;
        }
        GameObject* o = nullptr;
        if (auto t = node.find("template"); t != node.end()) {
            if (!t->is_string()) {
                Log::Error(source_ + ": \"template\" must be a template path");
                return nullptr;
            }
            // The nested template is built whole first, then this node's fields, components and
            // children are applied on top. Components and children are added to those the template
            // made, not matched against them.
            o = BuildTemplate(t->get<std::string>(), parent, depth + 1);
            if (!o) return nullptr;
        } else {
            o = &scene_.CreateGameObject("GameObject", parent);
        }
        ApplyObjectFields(node, *o, ctx);
        ApplyComponents(node, *o, ctx);
        if (auto children = node.find("children"); children != node.end()) {
            if (!children->is_array()) {
                Log::Error(source_ + ": \"children\" of \"" + o->name() + "\" must be a list");
            } else {
                // The result is ignored on purpose of the loop: a child that fails is left out and
                // its siblings are still built. Depth is passed unchanged because it counts
                // templates, not levels of children.
                for (const Json& child : *children) Build(child, &o->transform(), ctx, depth);
            }
        }
        return o;
    }

    GameObject* BuildTemplate(const std::string& path, Transform* parent, int depth) {
        // Instantiate starts at depth 0 and each nested template adds one, so depth 16 still
        // builds and 17 is refused. This is what ends the recursion when a template contains
        // itself.
        if (depth > kMaxNesting) {
            Log::Error("template \"" + path + "\" nests too deeply (does it contain itself?)");
            return nullptr;
        }
        const LoadedTemplate& loaded = LoadTemplate(path);
        const std::shared_ptr<const Json> root = loaded.root;  // held while it is built
        if (!root) return nullptr;
        Builder inner(scene_, loaded.file);
        JsonReadContext ctx(inner.source_);
        GameObject* o = inner.Build(*root, parent, ctx, depth);
        if (o) {
            // Paths in this template start at its own root, so they mean the same wherever it is
            // nested. The root can be set only now, after Build has made it.
            ctx.referenceRoot = &o->transform();
            ctx.ResolveReferences();
        }
        return o;
    }

private:
    void ApplyObjectFields(const Json& node, GameObject& o, JsonReadContext& ctx) {
        // Seeded with the object's current values, which for a template instance are the
        // template's own, so a node that gives only "position" writes the same name, tag and scale
        // back.
        std::string name = o.name();
        std::string tag = o.tag();
        int layer = o.layer();
        bool active = o.activeSelf();
        Vec3 position = o.transform().localPosition();
        Vec3 euler = o.transform().localEulerAngles();
        Vec3 scale = o.transform().localScale();
        FieldReader r(node, ctx, "");
        r("name", name);
        r("tag", tag);
        r("layer", layer);
        r("active", active);
        r("position", position);
        r("scale", scale);
        o.setName(name);
        o.setTag(tag);
        o.setLayer(layer);
        o.transform().setLocalPosition(position);
        // Touched only when the node has a rotation; otherwise the current one is kept without a
        // round trip through Euler angles.
        if (node.contains("rotation")) {
            r("rotation", euler);
            o.transform().setLocalEulerAngles(euler);
        }
        o.transform().setLocalScale(scale);
        o.SetActive(active);
    }

    void ApplyComponents(const Json& node, GameObject& o, JsonReadContext& ctx) {
        auto list = node.find("components");
        if (list == node.end()) return;
        if (!list->is_array()) {
            Log::Error(source_ + ": \"components\" of \"" + o.name() + "\" must be a list");
            return;
        }
        for (const Json& entry : *list) {
            // An entry that is not an object yields end() here, so it takes the same error path as
            // one without a "type".
            auto type = entry.is_object() ? entry.find("type") : entry.end();
            if (type == entry.end() || !type->is_string()) {
                Log::Error(source_ + ": a component of \"" + o.name() + "\" has no \"type\"");
                continue;
            }
            const std::string typeName = type->get<std::string>();
            // Meshes are only drawn; a scene that shows nothing is built without them.
            if (scene_.presentationCulled() && typeName == "MeshRenderer") continue;
            std::unique_ptr<Component> made = ComponentRegistry::Create(typeName);
            if (!made) {
                Log::Error(source_ + ": unknown component type \"" + typeName + "\" on \"" + o.name() + "\"");
                continue;
            }
            Component& c = o.AddComponent(std::move(made));
            // The object and type names go in as a prefix, such as "Bike.Rigidbody.".
            FieldReader reader(entry, ctx, o.name() + "." + typeName + ".");
            c.ReadFields(reader);
            bool enabled = true;
            reader("enabled", enabled);
            // Applied after the component's own fields are read; an entry without "enabled" leaves
            // the component on.
            c.setEnabled(enabled);
        }
    }

    Scene& scene_;
    std::string source_;
};

}  // namespace

std::filesystem::path Templates::FileFor(std::string_view path) {
    // The suffix is appended to the string rather than set as an extension, so a dot within the
    // path survives.
    return ContentFolder() / "templates" / (std::string(path) + ".json");
}

bool Templates::Exists(std::string_view path) {
    std::error_code ec;
    return std::filesystem::exists(FileFor(path), ec);
}

GameObject* Templates::Instantiate(Scene& scene, std::string_view path, Transform* parent) {
    // Declared first so that it is destroyed last, after the build and its reference resolving are
    // over.
    Scene::DeferAwake defer(scene);
    Builder builder(scene, std::string(path));
    return builder.BuildTemplate(std::string(path), parent, 0);
}

GameObject* Templates::Instantiate(Scene& scene, std::string_view path, Vec3 position, Quat rotation,
                                   Transform* parent) {
    Scene::DeferAwake defer(scene);
    Builder builder(scene, std::string(path));
    GameObject* o = builder.BuildTemplate(std::string(path), parent, 0);
    // Replaces the root's authored position and rotation but not its scale, while Awake is still
    // deferred, so components wake at the final pose.
    if (o) o->transform().SetPositionAndRotation(position, rotation);
    return o;
}

GameObject* Templates::InstantiateText(Scene& scene, std::string_view json, std::string_view source,
                                       Transform* parent) {
    std::optional<Json> j = ParseJson(json, source);
    // Text that doesn't parse returns before anything is created in the scene.
    if (!j) return nullptr;
    Scene::DeferAwake defer(scene);
    Builder builder(scene, std::string(source));
    JsonReadContext ctx{std::string(source)};
    GameObject* o = builder.Build(*j, parent, ctx, 0);
    if (o) {
        ctx.referenceRoot = &o->transform();
        ctx.ResolveReferences();
    }
    return o;
}

namespace {

bool LoadSceneJson(Scene& scene, const Json& j, std::string_view source) {
    auto objects = j.is_object() ? j.find("objects") : j.end();
    if (objects == j.end() || !objects->is_array()) {
        Log::Error(std::string(source) + ": a scene holds a list named \"objects\"");
        return false;
    }
    Scene::DeferAwake defer(scene);
    Builder builder(scene, std::string(source));
    JsonReadContext ctx{std::string(source)};
    // No single root exists here, so the context gets the scene itself, and paths start from the
    // scene's roots.
    ctx.scene = &scene;
    // All root objects share one context and are resolved together afterwards, so one root can
    // refer to another listed later. A node that fails is logged and skipped, and the load still
    // returns true.
    for (const Json& node : *objects) builder.Build(node, nullptr, ctx, 0);
    ctx.ResolveReferences();
    return true;
}

}  // namespace

bool Templates::LoadSceneText(Scene& scene, std::string_view json, std::string_view source) {
    std::optional<Json> j = ParseJson(json, source);
    return j && LoadSceneJson(scene, *j, source);
}

bool Templates::LoadScene(Scene& scene, std::string_view name) {
    const std::filesystem::path file = ContentFolder() / "scenes" / (std::string(name) + ".json");
    std::optional<Json> j = LoadJsonFile(file.string());  // says what is wrong with the file
    return j && LoadSceneJson(scene, *j, file.string());
}

// A build in progress keeps its JSON alive through its own shared_ptr. Clearing also drops
// remembered failures, so a template file added since then can be found.
void Templates::Clear() { cache().clear(); }

}  // namespace rl

/*
 * Turns a resource path into one shared settings object. LoadAny asks the last answer first, then
 * the map, then the JSON file under the content folder, where the "$type" string picks the factory
 * and ReadFields fills the new object. The map, the factories and the folder override are statics
 * shared by all callers without a lock. A kind has to be registered before its first load, because
 * a failed load stays in the map until Put or Clear.
 */
#include "platform/core/Resources.h"

#include <cstdlib>
#include <map>
#include <system_error>

#include "platform/json/FieldIO.h"

#ifndef REVLINE_DEFAULT_CONTENT_DIR
#define REVLINE_DEFAULT_CONTENT_DIR "content"
#endif

namespace rl {
namespace {

std::map<std::string, std::shared_ptr<ScriptableObject>, std::less<>>& cache() {
    static std::map<std::string, std::shared_ptr<ScriptableObject>, std::less<>> c;
    return c;
}

// Built on the first call, so a registration that runs during static initialisation in another
// source file still finds a constructed map.
std::map<std::string, ResourceRegistry::Factory, std::less<>>& factories() {
    static std::map<std::string, ResourceRegistry::Factory, std::less<>> f;
    return f;
}

std::filesystem::path& contentOverride() {
    static std::filesystem::path p;
    return p;
}

// Where /proc/self/exe can't be read the result is empty, and the candidates in ContentFolder then
// become relative to the working directory.
std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

bool IsContentFolder(const std::filesystem::path& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_directory(p / "resources", ec);
}

std::shared_ptr<ScriptableObject> LoadFromFile(std::string_view path) {
    const std::filesystem::path file = Resources::FileFor(path);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        Log::Error("resource \"" + std::string(path) + "\" not found (" + file.string() + ")");
        return nullptr;
    }
    std::optional<Json> j = LoadJsonFile(file.string());
    if (!j) return nullptr;
    // A document that isn't an object takes the same end() route as a missing key, so one check
    // covers both and is_string never touches the end iterator.
    auto typeIt = j->is_object() ? j->find("$type") : j->end();
    if (typeIt == j->end() || !typeIt->is_string()) {
        Log::Error("resource \"" + std::string(path) + "\" has no \"$type\" naming its kind");
        return nullptr;
    }
    const std::string type = typeIt->get<std::string>();
    std::shared_ptr<ScriptableObject> asset = ResourceRegistry::Create(type);
    if (!asset) {
        Log::Error("resource \"" + std::string(path) + "\" is of unknown type \"" + type + "\"");
        return nullptr;
    }
    JsonReadContext ctx(file.string());
    FieldReader reader(*j, ctx);
    asset->ReadFields(reader);
    return asset;
}

}  // namespace

// The constant result lets a registration serve as the initialiser of a static variable.
bool ResourceRegistry::RegisterFactory(std::string name, Factory factory) {
    factories()[std::move(name)] = std::move(factory);
    return true;
}

std::shared_ptr<ScriptableObject> ResourceRegistry::Create(std::string_view name) {
    auto it = factories().find(name);
    return it == factories().end() ? nullptr : it->second();
}

namespace {

// The asset asked for last: the same few are asked for every frame (the match information),
// and a look in the map compares the path with several others. Forgotten by Put and Clear.
struct LastLoad {
    std::string path;
    std::shared_ptr<ScriptableObject> asset;
    bool valid = false;
};

LastLoad& lastLoad() {
    static LastLoad last;
    return last;
}

}  // namespace

std::shared_ptr<ScriptableObject> Resources::LoadAny(std::string_view path) {
    LastLoad& last = lastLoad();
    if (last.valid && last.path == path) return last.asset;
    auto& c = cache();
    if (auto it = c.find(path); it != c.end()) {
        last.path.assign(path);
        // Only a map hit fills the shortcut, so it takes effect from the third request in a row.
        // The asset may be null here, for a remembered failure.
        last.asset = it->second;
        last.valid = true;
        return it->second;
    }
    std::shared_ptr<ScriptableObject> asset = LoadFromFile(path);
    if (asset) asset->resourcePath_ = std::string(path);
    // A failure is remembered too, so a missing asset is reported once, not every frame.
    c.emplace(std::string(path), asset);
    return asset;
}

void Resources::Put(std::string_view path, std::shared_ptr<ScriptableObject> asset) {
    // Reset first, or the next LoadAny of this path could still return the replaced asset.
    lastLoad() = LastLoad{};
    if (asset) asset->resourcePath_ = std::string(path);
    cache()[std::string(path)] = std::move(asset);
}

// Holders of a shared_ptr keep their old instance. Remembered failures go too, so those paths are
// tried again.
void Resources::Clear() {
    lastLoad() = LastLoad{};
    cache().clear();
}

std::filesystem::path Resources::FileFor(std::string_view path) {
    return ContentFolder() / "resources" / (std::string(path) + ".json");
}

std::filesystem::path ContentFolder() {
    // The override and the variable are read on every call and win over the folder found earlier.
    // Changing either leaves assets that are already loaded in place.
    if (!contentOverride().empty()) return contentOverride();
    if (const char* env = std::getenv("REVLINE_CONTENT_DIR"); env && *env) return env;
    // Where the executable is does not change while it runs: looked for once, not at every file
    // (each look is a link read and a few folder checks).
    static const std::filesystem::path found = [] {
        const std::filesystem::path exe = ExecutableFolder();
        // For /opt/game/bin/app this tries /opt/game/bin/content, /opt/game/content and
        // /opt/game/share/revline/content, in that order.
        for (const auto& candidate : {exe / "content", exe.parent_path() / "content", exe.parent_path() / "share/revline/content"})
            if (IsContentFolder(candidate)) return candidate;
        return std::filesystem::path(REVLINE_DEFAULT_CONTENT_DIR);
    }();
    return found;
}

void SetContentFolder(const std::filesystem::path& folder) { contentOverride() = folder; }

}  // namespace rl

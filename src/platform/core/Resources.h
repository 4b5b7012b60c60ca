#pragma once
// Settings assets by path: Resources::Load<TrackSO>("GAME SETTINGS/TRACK SO") reads
// content/resources/GAME SETTINGS/TRACK SO.json once and hands out the same shared
// instance ever after, so run-time writes live until the game exits. A missing file, bad
// JSON or an asset of another type yields none with one error line naming the path.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class Resources {
public:
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        std::shared_ptr<ScriptableObject> any = LoadAny(path);
        if (!any) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(any);
        if (!typed)
            Log::Error("resource \"" + std::string(path) + "\" is a " + any->TypeName() + ", not a " + T::kTypeName);
        return typed;
    }
    static std::shared_ptr<ScriptableObject> LoadAny(std::string_view path);
    // Registers an asset made in code under a path (tests, generated content).
    static void Put(std::string_view path, std::shared_ptr<ScriptableObject> asset);
    // Forgets every loaded asset; the next load reads the files again.
    static void Clear();
    static std::filesystem::path FileFor(std::string_view path);
};

// The folder of authored data: $REVLINE_CONTENT_DIR, else "content" beside or above the
// executable, else the source tree's folder the build was made from.
std::filesystem::path ContentFolder();
void SetContentFolder(const std::filesystem::path& folder);

}  // namespace rl

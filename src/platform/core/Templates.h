#pragma once
// Object templates and the scene file share one JSON form: a hierarchy of objects.
//
//   { "name": "Bike", "tag": "Player", "layer": 0, "active": true,
//     "position": {"x":0,"y":0,"z":0}, "rotation": {"x":0,"y":0,"z":0}, "scale": {"x":1,"y":1,"z":1},
//     "components": [ { "type": "Rigidbody", "mass": 180 }, { "type": "XeController", "rig": "" } ],
//     "children": [ ... ],
//     "template": "Game Play Object/Rider" }      (optional: this node is an instance of another template)
//
// Rotation is written as Euler angles in degrees. Fields that refer to objects hold a path of
// names from the template's root ("" is the root); in the scene file, from the scene's roots.
// Every object, component and field value is in place before the first Awake runs.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Types.h"

namespace rl {

class GameObject;
class Scene;
class Transform;

class Templates {
public:
    // content/templates/<path>.json, placed at the given world pose under `parent`.
    static GameObject* Instantiate(Scene& scene, std::string_view path, Vec3 position, Quat rotation,
                                   Transform* parent = nullptr);
    // As authored: the template root keeps its own local pose.
    static GameObject* Instantiate(Scene& scene, std::string_view path, Transform* parent = nullptr);
    // Builds a hierarchy from JSON text (tests, tools); `source` names it in messages.
    static GameObject* InstantiateText(Scene& scene, std::string_view json, std::string_view source,
                                       Transform* parent = nullptr);
    // Loads content/scenes/<name>.json: { "objects": [ node, ... ] }. False when it cannot be read.
    static bool LoadScene(Scene& scene, std::string_view name);
    static bool LoadSceneText(Scene& scene, std::string_view json, std::string_view source);
    static bool Exists(std::string_view path);
    static std::filesystem::path FileFor(std::string_view path);
    // Forgets the parsed files; the next use reads them again.
    static void Clear();
};

}  // namespace rl

#pragma once
// Prefab instances made at run time (a spare car, a pop-up panel). The file format and the
// overrides are those of SceneFile.h.
#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace sky {

class ComponentRegistry;
class Engine;
class GameObject;
class Transform;

class Prefab {
public:
    /// Instantiates the prefab file `path` (relative to the assets root) below `parent`
    /// (null: at the scene root) with `overrides` in the form of an instance's "overrides".
    /// References in the overrides name objects of the scene by path ("/Canvas/Panel") or
    /// objects of the prefab by its ids. The instance wakes when the call returns (at the end
    /// of the outermost build scope). Returns null and creates nothing when the prefab or the
    /// overrides are bad; the errors go to `errors` (when given) and to the log.
    static GameObject* instantiate(Engine& engine, const std::string& path,
                                   Transform* parent = nullptr,
                                   const Json& overrides = Json::object(),
                                   std::vector<std::string>* errors = nullptr,
                                   const ComponentRegistry* registry = nullptr);
};

}  // namespace sky

#pragma once
// How the presentation records point at things they do not own. Assets (clips, shaders,
// materials) are named by their path below the assets folder, empty for none; scene
// components (cameras, lights, particle systems, mesh holders, UI texts) are named by the
// object that carries them, so a record loads before the component types exist.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace sky {

using AudioClipRef = std::string;  ///< asset path of a clip; empty = none
using ShaderRef = std::string;     ///< asset path of a shader; empty = none
using MaterialRef = std::string;   ///< asset path of a material; empty = none
using SceneRef = Ref<GameObject>;  ///< the object carrying a camera, light, mesh, text...

}  // namespace sky

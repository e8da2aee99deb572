#pragma once
// The car's model wired into the car: the model (a glTF file, content/CarModelNames.h names
// its objects) is placed below the car and its objects go into the car's settings records,
// so the presentation code finds everything it drives: wheel meshes, steering wheel,
// dashboard needles, lamp glass lit and unlit, light sources, tail pipe, door points, the
// centre object, the body meshes that dent, the text decal.
//
// Which model a car uses is its model file (assets/cars/ravo_model.json):
//
//   { "model": "models/ravo.glb", "rename": [ { "name": "WheelMeshFR", "as": "wheel.front.R" } ] }
//
// "model" is below the assets folder (the build's generated models are looked for first);
// "rename" maps the names the game looks for to the names in a designer's model, so one
// exported from Blender fits without renaming its objects.
#include <memory>
#include <string>
#include <vector>

namespace sky {

class Engine;
class GameObject;
class GltfModel;
class RavoVehicleController;

/// One object the game looks for under another name in the model.
struct CarModelRename {
    std::string name;  ///< as content/CarModelNames.h has it
    std::string as;    ///< as the model has it

    template <class V>
    void fields(V& v) {
        v("name", name);
        v("as", as);
    }
};

struct CarModelFile {
    std::string model = "models/ravo.glb";
    std::vector<CarModelRename> rename;

    template <class V>
    void fields(V& v) {
        v("model", model);
        v("rename", rename);
    }
};

/// The name of the model's object below the car.
inline constexpr const char* kCarModelObject = "Model";

struct CarModelReport {
    GameObject* model = nullptr;        ///< the model's object below the car; null on failure
    std::string error;                  ///< why there is no model
    std::vector<std::string> warnings;  ///< objects the model lacks
};

/// Where a model named below the assets folder is: the build's generated models, then
/// $SKYWAY_ASSETS, then the assets folder (see assetPath).
std::string FindModelFile(const std::string& relative);

/// The model in `path` (a full path), read once per process and shared; null with `error`
/// set when it cannot be read. A failed read is tried again on the next call.
std::shared_ptr<const GltfModel> LoadCarModel(const std::string& path, std::string* error);

/// Reads a car's model file (below the assets folder). False with `error` set.
bool ReadCarModelFile(const std::string& relative, CarModelFile& out, std::string* error);

/// Places the model below `car` and wires its objects into the car's records. The car's
/// centre object becomes the model's (the old one is removed). Objects the model lacks are
/// reported and their records left as they were; a model that cannot be read leaves the car
/// untouched. Call while building the car, before it wakes.
CarModelReport AttachCarModel(Engine& engine, RavoVehicleController& car, const CarModelFile& file);

}  // namespace sky

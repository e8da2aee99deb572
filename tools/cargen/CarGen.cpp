// Makes the game's car, a compact hatchback, as a binary glTF file: the painted body with
// its windows, wheel arches, bumpers, grille and plates; four wheels; the cab with seats,
// dashboard, instruments and steering wheel; lamp glass lit and unlit for every lamp group;
// and the points the car's settings refer to (light sources, tail pipe, doors, centre,
// text decal). The node names are the ones in content/CarModelNames.h.
//
//   skyway_cargen <output.glb>
//
// Run by the build; the same program always writes the same bytes.
#include <cstdio>
#include <string>

#include "Body.h"
#include "CarMaterials.h"
#include "GltfWriter.h"
#include "Parts.h"
#include "Textures.h"
#include "content/CarModelNames.h"

namespace cargen {
namespace {

namespace names = sky::carmodel;

std::vector<int> addMaterials(GltfWriter& w) {
    const int grille = w.addTexture(EncodePng(GrilleColour()), "grille", true);
    const int grilleNormals = w.addTexture(EncodePng(GrilleNormals()), "grille normals", true);
    const int plate = w.addTexture(EncodePng(NumberPlate()), "number plate", false);
    const int dial = w.addTexture(EncodePng(DialFace()), "dial", false);
    const int lampGlass = w.addTexture(EncodePng(LampGlass()), "lamp glass", false);
    // The car's own paint: a warm red (the player's choice replaces it in a level).
    const glm::vec4 paint(0.78f, 0.07f, 0.05f, 1.0f);
    auto spec = [](const char* name, glm::vec4 c, float metallic, float roughness) {
        MaterialSpec s;
        s.name = name;
        s.colour = c;
        s.metallic = metallic;
        s.roughness = roughness;
        return s;
    };
    // Lamp glass, patterned: unlit it shows its reflectors, lit the same pattern glows.
    auto unlit = [&](const char* name, glm::vec4 glass, float metallic) {
        MaterialSpec s = spec(name, glass, metallic, 0.08f);
        s.colourTexture = lampGlass;
        return s;
    };
    auto lamp = [&](const char* name, glm::vec3 glass, glm::vec3 glow, float strength) {
        MaterialSpec s = unlit(name, glm::vec4(glass, 1.0f), 0.0f);
        s.emission = glow;
        s.emissionStrength = strength;
        s.emissionTexture = lampGlass;
        return s;
    };
    std::vector<MaterialSpec> specs(kMaterialCount);
    specs[kPlastic] = spec("Plastic", {0.05f, 0.05f, 0.055f, 1}, 0, 0.65f);
    specs[kGlass] = spec("Glass", {0.08f, 0.1f, 0.12f, 0.6f}, 0, 0.04f);
    specs[kGlass].blend = true;
    specs[kTrim] = spec("Trim", {0.025f, 0.025f, 0.03f, 1}, 0, 0.22f);
    specs[kChrome] = spec("Chrome", {0.86f, 0.87f, 0.89f, 1}, 1, 0.12f);
    specs[kPaint] = spec("Paint", paint, 0, 0.16f);
    specs[kGrille] = spec("Grille", {1, 1, 1, 1}, 0, 0.45f);
    specs[kGrille].colourTexture = grille;
    specs[kGrille].normalTexture = grilleNormals;
    specs[kPlate] = spec("Plate", {1, 1, 1, 1}, 0, 0.5f);
    specs[kPlate].colourTexture = plate;
    specs[kUnderbody] = spec("Underbody", {0.07f, 0.07f, 0.07f, 1}, 0, 0.95f);
    specs[kPaintRoof] = spec("Paint (roof)", paint, 0, 0.16f);
    specs[kTyre] = spec("Tyre", {0.04f, 0.04f, 0.045f, 1}, 0, 0.85f);
    specs[kRim] = spec("Rim", {0.8f, 0.81f, 0.83f, 1}, 1, 0.3f);
    specs[kBrakeDisc] = spec("Brake disc", {0.32f, 0.32f, 0.33f, 1}, 1, 0.55f);
    specs[kFabric] = spec("Fabric", {0.11f, 0.11f, 0.12f, 1}, 0, 0.95f);
    specs[kDash] = spec("Dashboard", {0.08f, 0.08f, 0.09f, 1}, 0, 0.6f);
    specs[kGaugeFace] = spec("Dial", {1, 1, 1, 1}, 0, 0.3f);
    specs[kGaugeFace].colourTexture = dial;
    specs[kGaugeFace].emissionTexture = dial;
    specs[kGaugeFace].emission = {0.7f, 0.7f, 0.7f};
    specs[kNeedle] = spec("Needle", {0.95f, 0.25f, 0.05f, 1}, 0, 0.4f);
    specs[kNeedle].emission = {0.9f, 0.2f, 0.05f};
    specs[kLeather] = spec("Leather", {0.06f, 0.06f, 0.065f, 1}, 0, 0.55f);
    specs[kLampMainOff] = unlit("Headlamp", {0.9f, 0.92f, 0.95f, 1}, 0.7f);
    specs[kLampMainLow] = lamp("Headlamp low beam", {1, 1, 1}, {1.0f, 0.97f, 0.88f}, 1.5f);
    specs[kLampMainHigh] = lamp("Headlamp high beam", {1, 1, 1}, {1.0f, 0.98f, 0.92f}, 3.0f);
    specs[kLampHeadOff] = unlit("Fog lamp", {0.85f, 0.87f, 0.9f, 1}, 0.6f);
    specs[kLampHeadOn] = lamp("Fog lamp lit", {1, 1, 1}, {0.75f, 0.95f, 1.0f}, 2.0f);
    specs[kLampBrakeOff] = unlit("Tail lamp", {0.8f, 0.02f, 0.03f, 1}, 0);
    specs[kLampBrakeOn] = lamp("Tail lamp lit", {0.8f, 0.05f, 0.04f}, {1.0f, 0.06f, 0.03f}, 3.0f);
    specs[kLampReverseOff] = unlit("Reverse lamp", {0.9f, 0.9f, 0.92f, 1}, 0.3f);
    specs[kLampReverseOn] = lamp("Reverse lamp lit", {1, 1, 1}, {1.0f, 1.0f, 0.96f}, 2.0f);
    specs[kLampBlinkerOff] = unlit("Indicator", {1.0f, 0.55f, 0.1f, 1}, 0);
    specs[kLampBlinkerOn] = lamp("Indicator lit", {1.0f, 0.6f, 0.1f}, {1.0f, 0.55f, 0.05f}, 3.0f);
    std::vector<int> index;
    for (const MaterialSpec& s : specs) index.push_back(w.addMaterial(s));
    return index;
}

/// A point the car's settings refer to, facing along `forward`.
int point(GltfWriter& w, const char* name, int parent, const vec3& at, float yaw = 0.0f) {
    return w.addNode(name, parent, at, Euler(0, yaw, 0));
}

int run(const std::string& path) {
    const BodyShape body;
    const CarSize& size = body.size();
    GltfWriter w;
    const std::vector<int> mats = addMaterials(w);
    auto mesh = [&](const MeshBuilder& m) { return w.addMesh(m, mats); };

    const int root = w.addNode(names::kRoot, -1, vec3(0.0f));
    w.addNode(names::kBody, root, vec3(0.0f), glm::quat(1, 0, 0, 0), vec3(1.0f),
              mesh(BuildBody(body)));
    w.addNode(names::kInterior, root, vec3(0.0f), glm::quat(1, 0, 0, 0), vec3(1.0f),
              mesh(BuildInterior(body)));

    // The driver sits on the left. The steering column leans 25 degrees down into the dash.
    w.addNode(names::kSteeringWheel, root, vec3(-0.37f, 0.86f, 0.26f), Euler(25, 0, 0), vec3(1.0f),
              mesh(BuildSteeringWheel()));
    const int gauges = w.addNode(names::kGauges, root, vec3(-0.37f, 0.875f, 0.372f),
                                 Euler(16, 0, 0), vec3(1.0f), mesh(BuildGaugeFaces()));
    // Needles at rest: speed and revs at the dial's lower left, sweeping clockwise as the
    // driver sees them; fuel at "full" on the right, moving left as the tank empties.
    const int bigNeedle = mesh(BuildNeedle(0.046f));
    w.addNode(names::kNeedleSpeed, gauges, DialCentre(0) + vec3(0, 0, -0.003f), Euler(0, 0, 135),
              vec3(1.0f), bigNeedle);
    w.addNode(names::kNeedleRpm, gauges, DialCentre(1) + vec3(0, 0, -0.003f), Euler(0, 0, 135),
              vec3(1.0f), bigNeedle);
    w.addNode(names::kNeedleFuel, gauges, DialCentre(2) + vec3(0, 0, -0.003f), Euler(0, 0, -60),
              vec3(1.0f), mesh(BuildNeedle(0.016f)));

    // Wheels at rest on their springs; the left ones mirrored so their rims face out.
    const int wheel = mesh(BuildWheel(0.35f, 0.215f));
    for (int i = 0; i < 4; ++i) {
        const float side = i % 2 == 0 ? 1.0f : -1.0f, axle = i < 2 ? 1.0f : -1.0f;
        const int n = w.addNode(names::kWheelMeshes[i], root,
                                vec3(side * 0.8f, size.wheelY, axle * size.wheelBase * 0.5f));
        w.addNode(std::string(names::kWheelMeshes[i]) + "Geometry", n, vec3(0.0f),
                  glm::quat(1, 0, 0, 0), vec3(side, 1, 1), wheel);
    }

    // Lamp glass: one mesh per group, drawn lit or unlit by two (or three) objects.
    auto lampPair = [&](const MeshBuilder& shape, const char* off, int offMat, const char* on,
                        int onMat, const char* on2 = nullptr, int on2Mat = 0) {
        w.addNode(off, root, vec3(0.0f), glm::quat(1, 0, 0, 0), vec3(1.0f),
                  mesh(WithMaterial(shape, offMat)));
        w.addNode(on, root, vec3(0.0f), glm::quat(1, 0, 0, 0), vec3(1.0f),
                  mesh(WithMaterial(shape, onMat)));
        if (on2)
            w.addNode(on2, root, vec3(0.0f), glm::quat(1, 0, 0, 0), vec3(1.0f),
                      mesh(WithMaterial(shape, on2Mat)));
    };
    lampPair(EndLamp(body, true, 0.4f, 0.8f, 0.575f, 0.665f, kLampMainOff), names::kMainLightsOff,
             kLampMainOff, names::kMainLightsLow, kLampMainLow, names::kMainLightsHigh,
             kLampMainHigh);
    lampPair(EndLamp(body, true, 0.42f, 0.54f, 0.415f, 0.47f, kLampHeadOff), names::kHeadlightsOff,
             kLampHeadOff, names::kHeadlightsOn, kLampHeadOn);
    lampPair(EndLamp(body, false, 0.46f, 0.86f, 0.79f, 0.895f, kLampBrakeOff),
             names::kBrakeLightsOff, kLampBrakeOff, names::kBrakeLightsOn, kLampBrakeOn);
    lampPair(EndLamp(body, false, 0.37f, 0.455f, 0.79f, 0.895f, kLampReverseOff),
             names::kReverseLightsOff, kLampReverseOff, names::kReverseLightsOn, kLampReverseOn);
    for (float side : {1.0f, -1.0f}) {
        MeshBuilder blinker =
            EndLamp(body, true, std::min(side * 0.82f, side * 0.93f),
                    std::max(side * 0.82f, side * 0.93f), 0.585f, 0.655f, kLampBlinkerOff, false);
        blinker.append(EndLamp(body, false, std::min(side * 0.5f, side * 0.86f),
                               std::max(side * 0.5f, side * 0.86f), 0.745f, 0.78f, kLampBlinkerOff,
                               false));
        if (side > 0)
            lampPair(blinker, names::kBlinkerRightOff, kLampBlinkerOff, names::kBlinkerRightOn,
                     kLampBlinkerOn);
        else
            lampPair(blinker, names::kBlinkerLeftOff, kLampBlinkerOff, names::kBlinkerLeftOn,
                     kLampBlinkerOn);
    }

    // Where the light sources sit: a little in front of each lamp, facing where it shines.
    auto lightAt = [&](bool front, float s, float y) {
        return body.endPoint(front, s, y) + body.endNormal(front, s, y) * 0.05f;
    };
    for (int k = 0; k < 2; ++k) {
        const float side = k == 0 ? 1.0f : -1.0f;
        point(w, names::kLightMain[k], root, lightAt(true, side * 0.58f, 0.62f));
        point(w, names::kLightHead[k], root, lightAt(true, side * 0.48f, 0.44f));
        point(w, names::kLightBrake[k], root, lightAt(false, side * 0.62f, 0.84f), 180);
        point(w, names::kLightReverse[k], root, lightAt(false, side * 0.41f, 0.84f), 180);
    }
    point(w, names::kLightBlinkerRight[0], root, lightAt(true, 0.87f, 0.62f));
    point(w, names::kLightBlinkerRight[1], root, lightAt(false, 0.7f, 0.76f), 180);
    point(w, names::kLightBlinkerLeft[0], root, lightAt(true, -0.87f, 0.62f));
    point(w, names::kLightBlinkerLeft[1], root, lightAt(false, -0.7f, 0.76f), 180);

    // The tail pipe's mouth, pointing back.
    point(w, names::kExhaust, root, vec3(0.48f, 0.3f, -2.2f), 180);

    // Doors hinged at their front edges, with their handles; the points beside them.
    for (float side : {-1.0f, 1.0f}) {
        const vec3 hinge(side * (body.sideX(0.7f, 0.62f) + 0.005f), 0.62f, 0.7f);
        const int door = w.addNode(side < 0 ? names::kDoorLeft : names::kDoorRight, root, hinge);
        const vec3 handle = body.sidePoint(-0.38f, 0.84f, side < 0) + vec3(side * 0.01f, 0, 0);
        w.addNode(std::string(side < 0 ? names::kDoorLeft : names::kDoorRight) + "Handle", door,
                  handle - hinge, glm::quat(1, 0, 0, 0), vec3(1.0f), mesh(BuildDoorHandle()));
        point(w, side < 0 ? names::kDoorPositionLeft : names::kDoorPositionRight, root,
              vec3(side * 1.5f, 0.5f, 0.05f));
    }

    // The centre: level with the wheel mounts and a little below the body's middle.
    point(w, names::kCentre, root, vec3(0.0f, 0.45f, 0.0f));
    // The player's text, on the right-hand door, read from the right of the car.
    w.addNode(names::kTextDecal, root, body.sidePoint(0.05f, 0.52f) + vec3(0.008f, 0, 0),
              Euler(0, -90, 0));

    std::string error;
    if (!w.write(path, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace cargen

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skyway_cargen <output.glb>\n");
        return 2;
    }
    return cargen::run(argv[1]);
}

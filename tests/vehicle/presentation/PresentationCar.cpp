/*
 * Equips a test car with the objects its presentation drives, or looks up the ones it already has,
 * and leaves raw pointers to them in a PresentationCar either way. dressCar builds primitives
 * under the car's transform and stores references to them in the car's own settings records.
 * collectCar goes the other way, reading those records back into pointers. dressedCarScene and
 * prefabCarScene wrap one path each in a tune callback, so the work happens when that callback is
 * called with a car. The pointers own nothing and are good only while the car's engine keeps the
 * objects.
 */
#include "PresentationCar.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/GaugeValues.h"

namespace sky::test {
namespace {

// Each call makes a new material. Handing one returned pointer to several objects makes them share
// a look, and recolouring it later recolours them all.
std::shared_ptr<Material> paint(const Color& c, const char* shader = "Standard",
                                float gloss = 0.5f) {
    auto m = std::make_shared<Material>(shader);
    m->setColor(c);
    m->setFloat("_Glossiness", gloss);
    return m;
}

// The mesh and material arrive by value and are moved on, so a caller that passes a named pointer
// keeps its own share and can pass it again, as is done for panes, tyres and needles.
GameObject& meshObject(Engine& e, const std::string& name, Transform* parent,
                       std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                       const Vec3& at) {
    GameObject& o = e.createObject(name, parent);
    o.transform().setLocalPosition(at);
    o.addComponent<MeshFilter>(std::move(mesh));
    o.addComponent<MeshRenderer>().setSharedMaterial(std::move(material));
    return o;
}

// A box whose six faces are each a grid of n x n quads, so a dent has vertices to move.
std::shared_ptr<Mesh> gridBox(const Vec3& size, int n) {
    // Each face appends its own (n + 1) x (n + 1) vertices and shares none across an edge, so it
    // keeps its own normals and texture coordinates. With n = 12 that is 169 vertices and 864
    // indices a face, 1014 and 5184 for the box. n must be at least 1, since the grid steps divide
    // by it.
    std::vector<Vec3> v;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> idx;
    const Vec3 h = size * 0.5f;
    // right and up are as seen from outside the box, so cross(right, up) points against the
    // normal. The six calls below keep to that; flipping one vector would reverse the winding and
    // turn the face inside out.
    auto face = [&](Vec3 normal, Vec3 right, Vec3 up) {
        // The absolute dot product picks the half extent along an axis whatever its sign. For the
        // shell h is (0.88, 0.25, 2.08), so the -z face gets c = (0, 0, -2.08), r = (0.88, 0, 0)
        // and u = (0, 0.25, 0).
        const Vec3 c = normal * glm::abs(glm::dot(normal, h));
        const Vec3 r = right * glm::abs(glm::dot(right, h));
        const Vec3 u = up * glm::abs(glm::dot(up, h));
        // Must be read before this face pushes its vertices, because its triangles count from
        // here: 0 for the first face, 169 for the second when n = 12.
        const auto base = static_cast<std::uint32_t>(v.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                // Maps the grid step to -1..1: with n = 12, i = 0, 6 and 12 give -1, 0 and 1, so
                // the outer vertices lie on the box's edges. The texture coordinates bring the
                // same range back to 0..1.
                const float x = 2.0f * static_cast<float>(i) / static_cast<float>(n) - 1.0f;
                const float y = 2.0f * static_cast<float>(j) / static_cast<float>(n) - 1.0f;
                v.push_back(c + r * x + u * y);
                uv.emplace_back((x + 1) * 0.5f, (y + 1) * 0.5f);
            }
        const auto row = static_cast<std::uint32_t>(n + 1);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Vertices lie row by row, so k + row is the one straight above k. With n = 12, j
                // = 1 and i = 2, k is base + 15 and the two triangles are 15, 28, 29 and 15, 29,
                // 16 past the base.
                const std::uint32_t k =
                    base + static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
                // Clockwise from the front: bottom-left, top-left, top-right, bottom-right.
                idx.insert(idx.end(), {k, k + row, k + row + 1, k, k + row + 1, k + 1});
            }
    };
    face({0, 0, -1}, {1, 0, 0}, {0, 1, 0});
    face({0, 0, 1}, {-1, 0, 0}, {0, 1, 0});
    face({1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    face({-1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    face({0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    face({0, -1, 0}, {1, 0, 0}, {0, 0, -1});
    auto m = std::make_shared<Mesh>("BodyShell");
    m->setVertices(std::move(v));
    m->setUv(std::move(uv));
    m->setTriangles(std::move(idx));
    // Normals and bounds are worked out from the vertices and triangles, so both steps come after
    // those are set.
    m->recalculateNormals();
    m->recalculateBounds();
    return m;
}

// The light gets an object of its own because the car's lamp lists refer to GameObjects; lightOf
// finds the component again from there.
Light& lamp(Engine& e, const std::string& name, Transform* parent, const Vec3& at, float range,
            float spotAngle = 30.0f) {
    GameObject& o = e.createObject(name, parent);
    o.transform().setLocalPosition(at);
    Light& l = o.addComponent<Light>();
    l.range = range;
    l.spotAngle = spotAngle;
    return l;
}

// One glass object holding a small pane at each of the given places.
GameObject& glass(Engine& e, const std::string& name, Transform* parent,
                  const std::vector<Vec3>& places, const Vec3& size,
                  std::shared_ptr<Material> material) {
    // The holder is given no offset, so the places are in the parent's frame, and one reference to
    // it stands for all its panes.
    GameObject& holder = e.createObject(name, parent);
    // One mesh serves all the panes. The loop appends i to the name, so BrakeGlassOn holds
    // BrakeGlassOn0 and BrakeGlassOn1.
    auto pane = CreateCubeMesh(size);
    for (std::size_t i = 0; i < places.size(); ++i)
        meshObject(e, name + std::to_string(i), &holder.transform(), pane, material, places[i]);
    return holder;
}

// The angles turn the object and with it the direction of emission. Size, lifetime and shape are
// left for the caller to set on the returned system.
ParticleSystem& particles(Engine& e, const std::string& name, Transform* parent, const Vec3& at,
                          const Vec3& eulerDegrees) {
    GameObject& o = e.createObject(name, parent);
    o.transform().setLocalPosition(at);
    o.transform().setLocalEulerAngles(eulerDegrees);
    return o.addComponent<ParticleSystem>();
}

}  // namespace

// Call this once per car: lamps are appended to the car's light lists, while single references and
// the damage, smoke and ground lists are overwritten. A second call would leave both sets of
// objects under the car, with made pointing at the later one.
void dressCar(RavoVehicleController& car, PresentationCar& made) {
    Engine& e = car.engine();
    Transform* root = &car.transform();

    // Body: a dentable shell and a cabin on it (the car's own box collider is 1.8 x 0.7 x
    // 4.2 centred 0.6 m up).
    made.shell =
        &meshObject(e, "BodyShell", root, gridBox(Vec3(1.76f, 0.5f, 4.16f), 12),
                    paint(Color(0.75f, 0.1f, 0.08f, 1), "Standard", 0.7f), Vec3(0.0f, 0.55f, 0.0f));
    // The cabin spans 0.795 to 1.245 m in height and the shell's top is at 0.8, so they overlap by
    // 5 mm and no gap shows. Only the shell goes into the list of meshes to deform.
    meshObject(e, "Cabin", root, CreateCubeMesh(Vec3(1.5f, 0.45f, 2.0f)),
               paint(Color(0.1f, 0.12f, 0.16f, 1), "Standard", 0.9f), Vec3(0.0f, 1.02f, -0.3f));
    car._damage.deformMesh.meshes = {SceneRef(made.shell)};

    auto& L = car._lights;
    // Lit glass uses the Unlit shader so that it keeps its full colour at night, when a Standard
    // surface would darken with the scene. Several groups share these materials, so a change made
    // through one object reaches the others.
    const auto litWhite = paint(Color(1.0f, 1.0f, 0.92f, 1), "Unlit");
    const auto litRed = paint(Color(1.0f, 0.05f, 0.05f, 1), "Unlit");
    const auto litAmber = paint(Color(1.0f, 0.55f, 0.0f, 1), "Unlit");
    const auto litBlue = paint(Color(0.2f, 0.4f, 1.0f, 1), "Unlit");
    const auto dark = paint(Color(0.25f, 0.25f, 0.27f, 1), "Standard", 0.9f);
    const auto darkRed = paint(Color(0.3f, 0.02f, 0.02f, 1), "Standard", 0.9f);
    const Vec3 pane(0.32f, 0.12f, 0.03f);
    // The shell ends at 2.08 m. A full-size pane, 0.03 thick and centred at 2.09, runs from 2.075
    // to 2.105, so its back is sunk in the body and its face stands 2.5 cm clear.
    const float front = 2.09f, back = -2.09f;

    // Main lights: spots along the car's nose.
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the right lamp and 1 the left, as for the headlights, brake and reverse
        // lamps; the blinkers use 0 for the front and 1 for the rear. collectCar reads the lists
        // by the same positions.
        const float x = i == 0 ? 0.55f : -0.55f;
        made.mainLight[i] = &lamp(e, i == 0 ? "MainLightR" : "MainLightL", root,
                                  Vec3(x, 0.65f, front + 0.05f), 45.0f, 70.0f);
        L.mainLights.lights.emplace_back(&made.mainLight[i]->gameObject());
    }
    const std::vector<Vec3> mainPanes = {{0.55f, 0.65f, front}, {-0.55f, 0.65f, front}};
    made.mainGlassLow = &glass(e, "MainGlassLow", root, mainPanes, pane, litWhite);
    // The high-beam pane is 15 percent larger, about 0.368 x 0.138 x 0.035 m, so it encloses the
    // low-beam one and their faces never coincide.
    made.mainGlassHigh = &glass(e, "MainGlassHigh", root, mainPanes, pane * 1.15f, litWhite);
    made.mainGlassOff = &glass(e, "MainGlassOff", root, mainPanes, pane, dark);
    L.mainLights.meshesLightOn_low.reset(made.mainGlassLow);
    L.mainLights.meshesLightOn_high.reset(made.mainGlassHigh);
    L.mainLights.meshesLightOff.reset(made.mainGlassOff);

    // Headlights: a pair of low wide lamps of their own.
    for (int i = 0; i < 2; ++i) {
        const float x = i == 0 ? 0.7f : -0.7f;
        made.headlight[i] = &lamp(e, i == 0 ? "HeadlightR" : "HeadlightL", root,
                                  Vec3(x, 0.4f, front + 0.05f), 20.0f, 80.0f);
        L.headlights.lights.emplace_back(&made.headlight[i]->gameObject());
    }
    const std::vector<Vec3> headPanes = {{0.7f, 0.4f, front}, {-0.7f, 0.4f, front}};
    made.headGlassOn = &glass(e, "HeadGlassOn", root, headPanes, pane * 0.6f, litWhite);
    made.headGlassOff = &glass(e, "HeadGlassOff", root, headPanes, pane * 0.6f, dark);
    L.headlights.meshesLightOn.reset(made.headGlassOn);
    L.headlights.meshesLightOff.reset(made.headGlassOff);

    // Brake and reverse lamps at the tail.
    for (int i = 0; i < 2; ++i) {
        const float x = i == 0 ? 0.6f : -0.6f;
        made.brakeLight[i] = &lamp(e, i == 0 ? "BrakeLightR" : "BrakeLightL", root,
                                   Vec3(x, 0.65f, back - 0.1f), 5.0f);
        L.brakeLights.lights.emplace_back(&made.brakeLight[i]->gameObject());
        // Half the brake lamp's offset puts this one at 0.3 m, the same x as in reversePanes
        // below.
        made.reverseLight[i] = &lamp(e, i == 0 ? "ReverseLightR" : "ReverseLightL", root,
                                     Vec3(x * 0.5f, 0.5f, back - 0.1f), 6.0f);
        L.reverseGearLights.lights.emplace_back(&made.reverseLight[i]->gameObject());
    }
    const std::vector<Vec3> brakePanes = {{0.6f, 0.65f, back}, {-0.6f, 0.65f, back}};
    made.brakeGlassOn = &glass(e, "BrakeGlassOn", root, brakePanes, pane, litRed);
    made.brakeGlassOff = &glass(e, "BrakeGlassOff", root, brakePanes, pane, darkRed);
    L.brakeLights.meshesLightOn.reset(made.brakeGlassOn);
    L.brakeLights.meshesLightOff.reset(made.brakeGlassOff);
    const std::vector<Vec3> reversePanes = {{0.3f, 0.5f, back}, {-0.3f, 0.5f, back}};
    made.reverseGlassOn = &glass(e, "ReverseGlassOn", root, reversePanes, pane * 0.5f, litWhite);
    made.reverseGlassOff = &glass(e, "ReverseGlassOff", root, reversePanes, pane * 0.5f, dark);
    L.reverseGearLights.meshesLightOn.reset(made.reverseGlassOn);
    L.reverseGearLights.meshesLightOff.reset(made.reverseGlassOff);

    // Blinkers: one lamp at each corner.
    auto& right = L.flashingLights.rightFlashingLight;
    auto& left = L.flashingLights.leftFlashingLight;
    for (int i = 0; i < 2; ++i) {
        const float z = i == 0 ? front + 0.05f : back - 0.05f;
        made.rightBlinker[i] =
            &lamp(e, "BlinkerR" + std::to_string(i), root, Vec3(0.86f, 0.62f, z), 3.0f);
        right.light.emplace_back(&made.rightBlinker[i]->gameObject());
        made.leftBlinker[i] =
            &lamp(e, "BlinkerL" + std::to_string(i), root, Vec3(-0.86f, 0.62f, z), 3.0f);
        left.light.emplace_back(&made.leftBlinker[i]->gameObject());
    }
    // Centred at x = 0.86, this glass reaches 0.90 while the shell's flank is at 0.88, so it shows
    // from the side as well as from the ends.
    const Vec3 small(0.08f, 0.1f, 0.1f);
    const std::vector<Vec3> rightPanes = {{0.86f, 0.62f, front}, {0.86f, 0.62f, back}};
    const std::vector<Vec3> leftPanes = {{-0.86f, 0.62f, front}, {-0.86f, 0.62f, back}};
    made.rightGlassOn = &glass(e, "BlinkerGlassOnR", root, rightPanes, small, litAmber);
    made.rightGlassOff = &glass(e, "BlinkerGlassOffR", root, rightPanes, small, dark);
    made.leftGlassOn = &glass(e, "BlinkerGlassOnL", root, leftPanes, small, litAmber);
    made.leftGlassOff = &glass(e, "BlinkerGlassOffL", root, leftPanes, small, dark);
    right.meshesLightOn.reset(made.rightGlassOn);
    right.meshesLightOff.reset(made.rightGlassOff);
    left.meshesLightOn.reset(made.leftGlassOn);
    left.meshesLightOff.reset(made.leftGlassOff);

    // A beacon on the roof, pulsing.
    made.beacon = &lamp(e, "Beacon", root, Vec3(0.0f, 1.45f, -0.3f), 8.0f);
    L.extraLights.lights.emplace_back(&made.beacon->gameObject());
    // The same blue as litBlue, so the light matches its glass.
    L.extraLights.color = Color(0.2f, 0.4f, 1.0f, 1.0f);
    L.extraLights.lightEffect = ExtraLightsClass::TipoLuz::Siren;
    const std::vector<Vec3> beaconPane = {{0.0f, 1.3f, -0.3f}};
    made.beaconGlassOn = &glass(e, "BeaconGlassOn", root, beaconPane, Vec3(0.25f), litBlue);
    made.beaconGlassOff = &glass(e, "BeaconGlassOff", root, beaconPane, Vec3(0.25f), dark);
    L.extraLights.meshesLightOn.reset(made.beaconGlassOn);
    L.extraLights.meshesLightOff.reset(made.beaconGlassOff);

    // The handbrake holds the rear axle only, so pulling it in a bend swings the tail out.
    car._wheels.rightFrontWheel.wheelHandBrake = false;
    car._wheels.leftFrontWheel.wheelHandBrake = false;

    // Wheel meshes: a tyre with a bar across the hub, so the spin shows.
    WheelClass* wheels[4] = {&car._wheels.rightFrontWheel, &car._wheels.leftFrontWheel,
                             &car._wheels.rightRearWheel, &car._wheels.leftRearWheel};
    // The names follow the order of the array above, which is also the order of made.wheelMesh.
    const char* wheelNames[4] = {"WheelMeshFR", "WheelMeshFL", "WheelMeshRR", "WheelMeshRL"};
    auto tyre = CreateCylinderMesh(0.35f, 0.26f, 20);
    // At 0.28 m the bar is wider than the 0.26 m tyre, so 1 cm pokes out on each side and stays
    // visible.
    auto hub = CreateCubeMesh(Vec3(0.28f, 0.45f, 0.12f));
    auto tyreMat = paint(Color(0.07f, 0.07f, 0.07f, 1), "Standard", 0.15f);
    auto hubMat = paint(Color(0.75f, 0.75f, 0.78f, 1), "Standard", 0.6f);
    for (int i = 0; i < 4; ++i) {
        // The car is given this unturned holder and not the tyre itself, so a pose written to the
        // holder leaves the tyre's own rotation alone.
        GameObject& w = e.createObject(wheelNames[i], root);
        GameObject& t = meshObject(e, "Tyre", &w.transform(), tyre, tyreMat, Vec3(0.0f));
        // Lays the cylinder's axis across the car, along the axle.
        t.transform().setLocalRotation(AngleAxis(90.0f, kWorldForward));
        meshObject(e, "Hub", &w.transform(), hub, hubMat, Vec3(0.0f));
        wheels[i]->wheelMesh.reset(&w.transform());
        made.wheelMesh[i] = &w.transform();
    }

    // The cab: a steering wheel and the dashboard needles with the gear display.
    made.steeringWheel =
        &meshObject(e, "SteeringWheel", root, CreateCubeMesh(Vec3(0.36f, 0.05f, 0.03f)), dark,
                    Vec3(-0.4f, 0.95f, 0.45f));
    car._steeringWheel.steeringWheelObject.reset(made.steeringWheel);
    made.dashboard = &e.createObject("Dashboard", root);
    // The dial, needles and gear text are children of this object, so their places below are
    // relative to this point.
    made.dashboard->transform().setLocalPosition(Vec3(-0.4f, 0.98f, 0.62f));
    // The dial's near face is at z = 0.007 and the needles reach only 0.0025 either side of zero,
    // so from the seat they float 4.5 mm in front of it and do not cut into it.
    meshObject(e, "DialFace", &made.dashboard->transform(),
               CreateCubeMesh(Vec3(0.36f, 0.2f, 0.01f)),
               paint(Color(0.04f, 0.04f, 0.05f, 1), "Standard", 0.3f), Vec3(0.0f, -0.02f, 0.012f));
    auto needle = CreateCubeMesh(Vec3(0.01f, 0.07f, 0.005f));
    auto needleMat = paint(Color(1.0f, 0.3f, 0.1f, 1), "Unlit");
    made.speedNeedle = &meshObject(e, "SpeedNeedle", &made.dashboard->transform(), needle,
                                   needleMat, Vec3(-0.1f, 0, 0));
    made.rpmNeedle = &meshObject(e, "RpmNeedle", &made.dashboard->transform(), needle, needleMat,
                                 Vec3(0.1f, 0, 0));
    made.fuelNeedle = &meshObject(e, "FuelNeedle", &made.dashboard->transform(), needle, needleMat,
                                  Vec3(0, -0.06f, 0));
    // Needles at rest point somewhere other than straight up, as modelled ones do.
    made.speedNeedle->transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, 135.0f));
    made.rpmNeedle->transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, 135.0f));
    made.fuelNeedle->transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, 300.0f));
    made.gearText = &e.createObject("GearText", &made.dashboard->transform());
    made.gearText->addComponent<RectTransform>();
    made.gearText->addComponent<Text>();
    auto& m2 = car._speedometer._speedometerModel2;
    m2.masterObject.reset(made.dashboard);
    m2.speedometerSpeedPointer.reset(made.speedNeedle);
    m2.speedometerRPMPointer.reset(made.rpmNeedle);
    m2.speedometerFuelPointer.reset(made.fuelNeedle);
    m2.gearText.reset(made.gearText);

    // The overlay the car feeds.
    GameObject& gauges = e.createObject("GaugeOverlay");
    made.overlay = &gauges.addComponent<GaugeValues>();
    car._speedometer._speedometerModel1.canvas_Gauges.reset(&gauges);

    // Exhaust, engine smoke and the wheels' dust.
    made.exhaust = &particles(e, "Exhaust", root, Vec3(0.5f, 0.3f, back - 0.1f), Vec3(0, 180, 0));
    made.exhaust->startColor = Color(0.6f, 0.6f, 0.62f, 0.5f);
    made.exhaust->startSize = 0.35f;
    made.exhaust->startLifetime = 2.0f;
    made.exhaust->endSizeFactor = 3.0f;
    made.exhaust->endAlphaFactor = 0.0f;
    car._particles.exhaustSmoke = {{SceneRef(&made.exhaust->gameObject()), 30.0f}};

    // Tipped by -90 degrees so that forward points up, starting 5 cm above the shell's top and
    // close to the nose.
    made.engineSmoke = &particles(e, "EngineSmoke", root, Vec3(0.0f, 0.85f, 1.5f), Vec3(-90, 0, 0));
    made.engineSmoke->startColor = Color(0.12f, 0.12f, 0.12f, 0.7f);
    made.engineSmoke->startSize = 0.7f;
    made.engineSmoke->startSpeed = 2.0f;
    made.engineSmoke->startLifetime = 2.5f;
    made.engineSmoke->shapeAngle = 12.0f;
    made.engineSmoke->shapeRadius = 0.3f;
    made.engineSmoke->endSizeFactor = 4.0f;
    made.engineSmoke->endAlphaFactor = 0.0f;
    // In world space, smoke already emitted stays where it is while the car drives on, instead of
    // being dragged along.
    made.engineSmoke->simulationSpace = SimulationSpace::World;
    car._particles.damageSmoke = {SceneRef(&made.engineSmoke->gameObject())};

    // The dust template stays switched off itself; each wheel gets a copy.
    made.dustTemplate = &particles(e, "WheelDust", root, Vec3(0.0f), Vec3(-60, 180, 0));
    made.dustTemplate->startSize = 1.6f;
    made.dustTemplate->startSpeed = 1.5f;
    made.dustTemplate->startLifetime = 3.0f;
    made.dustTemplate->shapeAngle = 35.0f;
    made.dustTemplate->shapeRadius = 0.3f;
    made.dustTemplate->endSizeFactor = 2.5f;
    made.dustTemplate->endAlphaFactor = 0.0f;
    made.dustTemplate->gravityModifier = 0.05f;
    made.dustTemplate->simulationSpace = SimulationSpace::World;
    made.dustTemplate->gameObject().setActive(false);
    car.wheelDustParticle.reset(&made.dustTemplate->gameObject());
    DustParticleClass gravelDust;
    // The skid-mark entry below carries the same tag, so a change to the ground's tag has to be
    // made in both.
    gravelDust.groundTag = "Gravel";
    gravelDust.particleColor = Color(0.85f, 0.78f, 0.64f, 0.0f);  // opaque once set up
    gravelDust.criticalVelocity = 10.0f;
    car._groundParticles = {gravelDust};

    // Skid marks: dark on the road, brown furrows on gravel.
    car.skidMarksShader = "SkidMarks";
    OtherGroundClass gravelMarks;
    gravelMarks.name = "Gravel";
    gravelMarks.groundTag = "Gravel";
    gravelMarks.color = Color(0.36f, 0.27f, 0.16f, 0.0f);
    gravelMarks.opacity = 0.8f;
    car._skidMarks.otherGround = {gravelMarks};
}

DriveSceneOptions dressedCarScene(PresentationCar& made,
                                  std::function<void(const TestCourse&, Vec3&, float&)> place,
                                  std::function<void(RavoVehicleController&)> tune) {
    DriveSceneOptions o;
    o.place = std::move(place);
    // made is captured by reference, so it must outlive the options and any scene that has yet to
    // call this. tune is moved into the closure because the parameter is gone by then.
    o.tune = [&made, tune = std::move(tune)](RavoVehicleController& car) {
        dressCar(car, made);
        // Runs after the dressing, so it can change any value dressCar has set. The check is
        // needed because calling an empty std::function throws.
        if (tune) tune(car);
    };
    return o;
}

namespace {

// Gives null in three cases: the list is too short, the reference is empty, or the object has no
// Light. Callers can therefore ask for lamps the car may not have.
Light* lightOf(const std::vector<SceneRef>& list, std::size_t i) {
    GameObject* o = i < list.size() ? list[i].get() : nullptr;
    return o ? o->getComponent<Light>() : nullptr;
}

// Null for an empty reference or an object without a particle system.
ParticleSystem* systemOf(const SceneRef& ref) {
    GameObject* o = ref.get();
    return o ? o->getComponent<ParticleSystem>() : nullptr;
}

}  // namespace

void collectCar(RavoVehicleController& car, PresentationCar& made) {
    // Clears what an earlier car left behind, so a part this car lacks reads as null and not as a
    // stale pointer.
    made = PresentationCar{};
    const VehicleLightsClass& L = car._lights;
    // Only the first two lamps of a group are taken, since made has room for two; further ones in
    // a list are ignored.
    for (std::size_t i = 0; i < 2; ++i) {
        made.mainLight[i] = lightOf(L.mainLights.lights, i);
        made.headlight[i] = lightOf(L.headlights.lights, i);
        made.brakeLight[i] = lightOf(L.brakeLights.lights, i);
        made.reverseLight[i] = lightOf(L.reverseGearLights.lights, i);
        made.rightBlinker[i] = lightOf(L.flashingLights.rightFlashingLight.light, i);
        made.leftBlinker[i] = lightOf(L.flashingLights.leftFlashingLight.light, i);
    }
    made.beacon = lightOf(L.extraLights.lights, 0);
    made.mainGlassLow = L.mainLights.meshesLightOn_low.get();
    made.mainGlassHigh = L.mainLights.meshesLightOn_high.get();
    made.mainGlassOff = L.mainLights.meshesLightOff.get();
    made.headGlassOn = L.headlights.meshesLightOn.get();
    made.headGlassOff = L.headlights.meshesLightOff.get();
    made.brakeGlassOn = L.brakeLights.meshesLightOn.get();
    made.brakeGlassOff = L.brakeLights.meshesLightOff.get();
    made.reverseGlassOn = L.reverseGearLights.meshesLightOn.get();
    made.reverseGlassOff = L.reverseGearLights.meshesLightOff.get();
    made.rightGlassOn = L.flashingLights.rightFlashingLight.meshesLightOn.get();
    made.rightGlassOff = L.flashingLights.rightFlashingLight.meshesLightOff.get();
    made.leftGlassOn = L.flashingLights.leftFlashingLight.meshesLightOn.get();
    made.leftGlassOff = L.flashingLights.leftFlashingLight.meshesLightOff.get();
    made.beaconGlassOn = L.extraLights.meshesLightOn.get();
    made.beaconGlassOff = L.extraLights.meshesLightOff.get();
    const WheelClass* wheels[4] = {&car._wheels.rightFrontWheel, &car._wheels.leftFrontWheel,
                                   &car._wheels.rightRearWheel, &car._wheels.leftRearWheel};
    for (int i = 0; i < 4; ++i) made.wheelMesh[i] = wheels[i]->wheelMesh.get();
    // front() on an empty vector is undefined, so emptiness is tested first, here and for the
    // smoke lists below. Only the first deformable mesh counts as the shell.
    made.shell = car._damage.deformMesh.meshes.empty()
                     ? nullptr
                     : car._damage.deformMesh.meshes.front().get();
    made.steeringWheel = car._steeringWheel.steeringWheelObject.get();
    const SpeedometerModel2& m2 = car._speedometer._speedometerModel2;
    made.dashboard = m2.masterObject.get();
    made.speedNeedle = m2.speedometerSpeedPointer.get();
    made.rpmNeedle = m2.speedometerRPMPointer.get();
    made.fuelNeedle = m2.speedometerFuelPointer.get();
    made.gearText = m2.gearText.get();
    made.exhaust = car._particles.exhaustSmoke.empty()
                       ? nullptr
                       : systemOf(car._particles.exhaustSmoke.front().smoke);
    made.engineSmoke =
        car._particles.damageSmoke.empty() ? nullptr : systemOf(car._particles.damageSmoke[0]);
    made.dustTemplate = systemOf(car.wheelDustParticle);
    GameObject* hud = car._speedometer._speedometerModel1.canvas_Gauges.get();
    // The new object is stored in the car's record, so a second call finds it and makes no other.
    // An existing canvas is used as it is, and overlay ends up null if it carries no GaugeValues.
    if (!hud) {
        hud = &car.engine().createObject("GaugeOverlay");
        hud->addComponent<GaugeValues>();
        car._speedometer._speedometerModel1.canvas_Gauges.reset(hud);
    }
    made.overlay = hud->getComponent<GaugeValues>();
}

DriveSceneOptions prefabCarScene(PresentationCar& made,
                                 std::function<void(const TestCourse&, Vec3&, float&)> place,
                                 std::function<void(RavoVehicleController&)> tune) {
    DriveSceneOptions o;
    o.place = std::move(place);
    // As in dressedCarScene, made is held by reference and must still exist when this runs.
    o.tune = [&made, tune = std::move(tune)](RavoVehicleController& car) {
        // The order is the reverse of dressedCarScene: tune goes first, so that whatever it swaps
        // or removes is reflected in the collected pointers.
        if (tune) tune(car);
        collectCar(car, made);
    };
    return o;
}

void wheelPose(RavoVehicleController& car, int wheel, Vec3& position, Quat& rotation) {
    // The result of mainWheel is used without a check, so wheel must be an index for which the car
    // has a collider. Both outputs are written through the references.
    car.mainWheel(wheel)->GetWorldPose(position, rotation);
}

}  // namespace sky::test

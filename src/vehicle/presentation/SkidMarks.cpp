#include "vehicle/presentation/SkidMarks.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

void SkidMarks::SetSkidMarkBuffersOnStart(RavoVehicleController& car) {
    car.CacheSize = VehicleSkidMarksClass::cacheSizeOf(car._skidMarks.maxTrailLength);
    car.lastPoint.assign(static_cast<std::size_t>(car.wheelCount()), Vec3(0.0f));
}

std::shared_ptr<Texture> SkidMarks::GenerateTextureAndNormalMap(bool isTexture) {
    auto t = std::make_shared<Texture>(32, 32, colors::white);
    t->name = isTexture ? "SkidMarks" : "SkidMarksNormal";
    t->mipmaps = false;
    const Color edge = isTexture ? Color(1, 1, 1, 0.15f) : Color(0, 0, 0, 0.5f);
    const Color groove = isTexture ? Color(1, 1, 1, 0.6f) : Color(0, 0, 0, 1.0f);
    for (int y : {0, 1, 30, 31})
        for (int x = 0; x < 32; ++x) t->setPixel(x, y, edge);
    for (int y : {6, 7, 15, 16, 24, 25})
        for (int x = 0; x < 32; ++x) t->setPixel(x, y, groove);
    t->apply();
    return t;
}

GameObject& SkidMarks::GerarRendRef(RavoVehicleController& car,
                                    std::shared_ptr<Material> skdMaterial,
                                    const std::string& wheelName) {
    const int n = car.CacheSize;
    GameObject& o =
        car.engine().createObject("SkidMesh " + wheelName + " " + car.gameObject().name());
    auto mesh = std::make_shared<Mesh>(o.name());
    mesh->setVertices(std::vector<Vec3>(static_cast<std::size_t>(n), Vec3(0.0f)));
    mesh->setNormals(std::vector<Vec3>(static_cast<std::size_t>(n), Vec3(0.0f)));
    mesh->setUv(std::vector<Vec2>(static_cast<std::size_t>(n), Vec2(0.0f)));
    mesh->setColors(std::vector<Color>(static_cast<std::size_t>(n), Color(0.0f)));
    // Every triangle starts degenerate, so nothing is drawn until a trail is laid.
    mesh->setTriangles(std::vector<std::uint32_t>(static_cast<std::size_t>(3 * n), 0u), 0);
    mesh->markDynamic();
    o.addComponent<MeshFilter>().setMesh(std::move(mesh));
    auto& renderer = o.addComponent<MeshRenderer>();
    renderer.setSharedMaterial(std::move(skdMaterial));
    renderer.castShadows = false;
    // The marks are in world coordinates and must stay where they were laid: they live under
    // the scene controller, which never moves, not under the car.
    if (RavoSceneController* scene = car._sceneController.get())
        o.transform().setParent(&scene->transform(), false);
    return o;
}

void SkidMarks::SetSkidMarksValues(RavoVehicleController& car) {
    const VehicleSkidMarksClass& sk = car._skidMarks;
    const Shader* shader = Shader::find(car.skidMarksShader);
    if (!shader) {
        Log::error("Car '" + car.gameObject().name() + "': skid-mark shader '" +
                   car.skidMarksShader + "' does not exist; the car leaves no skid marks");
        car.enableSkidMarksOnStart = false;
        return;
    }
    if (!sk.customMaterial.empty())
        Log::warning("Car '" + car.gameObject().name() + "': skid-mark material '" +
                     sk.customMaterial +
                     "' cannot be loaded (materials are not read from files); the generated "
                     "material is used");
    auto material = std::make_shared<Material>(*shader);
    material->name = "SkidMarks " + car.gameObject().name();
    material->setMainTexture(GenerateTextureAndNormalMap(true));
    material->setTexture("_NormalMap", GenerateTextureAndNormalMap(false));
    material->setFloat("_NormFactor", sk.normalMapIntensity);
    material->setFloat("_Glossiness", sk.smoothness);
    material->setFloat("_Metallic", sk.metallic);
    // The marks' colour and opacity ride on their vertices (one colour per ground kind); the
    // lit program multiplies the material's colour in, so it stays white to keep them exact.
    material->setColor(Color(1.0f));
    for (int i = 0; i < car.wheelCount(); ++i) {
        WheelClass* rec = car.wheelRecord(i);
        WheelCollider* w = rec ? rec->wheelCollider.get() : nullptr;
        if (!w) continue;
        rec->rendSKDmarks.reset(&GerarRendRef(car, material, w->gameObject().name()));
    }
}

int SkidMarks::GetCurrentVerticeIndexForMesh(RavoVehicleController& car, int meshSlot,
                                             int vertexCount) {
    if (vertexCount <= 0) return 0;
    auto it = car.currentIndexes.find(meshSlot);
    int v = it == car.currentIndexes.end() ? 0 : it->second;
    v = ((v + 2) % vertexCount) + vertexCount;
    car.currentIndexes[meshSlot] = v;
    return v;
}

void SkidMarks::CheckGroundForSKidMarks(RavoVehicleController& car) {
    const bool grounded[4] = {car.wheelFDIsGrounded, car.wheelFEIsGrounded, car.wheelTDIsGrounded,
                              car.wheelTEIsGrounded};
    for (int i = 0; i < car.wheelCount(); ++i) {
        WheelClass* rec = car.wheelRecord(i);
        WheelCollider* w = rec ? rec->wheelCollider.get() : nullptr;
        if (!w) continue;
        // The main wheels as the last physics step found them; extra wheels as they are.
        const bool onGround = i < 4 ? grounded[i] : w->isGrounded();
        rec->generateSkidBool =
            onGround && GenerateSkidMarks(car, *w, rec->wheelWorldPosition, rec->rendSKDmarks.get(),
                                          rec->generateSkidBool, rec->skidMarkShift, i,
                                          rec->useCustomBrandWidth, rec->customBrandWidth);
    }
}

bool SkidMarks::GenerateSkidMarks(RavoVehicleController& car, WheelCollider& wheelCollider,
                                  const Vec3& wheelPos, GameObject* wheelSkidMesh,
                                  bool generateBool, float lateralDisplacement, int indexLastMark,
                                  bool customWidthBool, float customWidthFloat) {
    WheelHit hit;
    if (!wheelCollider.GetGroundHit(hit) || !wheelCollider.isGrounded()) return false;
    const VehicleSkidMarksClass& sk = car._skidMarks;
    // Whether the tyre marks at all first: most frames it rolls without sliding, and where
    // the mark would lie is then not needed.
    const float S = sk.sensibility;
    const float forwardSlip = std::fabs(hit.forwardSlip * sk.forwordSensibility);
    float slip = std::max(std::fabs(hit.sidewaysSlip), forwardSlip);
    const float rpm = std::fabs(wheelCollider.rpm());
    if (car.KMh > 75.0f / S && rpm < 3.0f / S) slip = 10.0f;  // locked at speed
    if (car.KMh < Clamp(S, 1.0f, 3.0f) * 20.0f && forwardSlip > 1.2f / S)
        slip = 10.0f;  // spinning away
    if (rpm < 5.0f && car.KMh > 5.0f) slip = 10.0f;

    const OtherGroundClass* ground = nullptr;
    for (const OtherGroundClass& g : sk.otherGround)
        if (car.groundMatches(hit, g.groundTag, g.physicMaterial, g.terrainTextureIndices)) {
            ground = &g;
            break;
        }
    if (ground && ground->continuousMarking) slip = 10.0f;
    if (slip < 1.0f / S) return false;

    const float scale = car.vehicleScale;
    const Vec3& n = hit.normal;
    // Below the wheel's centre, moved onto the surface the tyre touches: a wheel pressed into
    // the ground past its travel (the nose dives under hard braking) or hanging from its
    // spring would otherwise lay its marks under the road, where nobody sees them, or float
    // them above it; the marks' height above the surface is groundDistance alone.
    const Vec3 below = wheelPos - wheelCollider.transform().up() * (wheelCollider.radius() * scale);
    const Vec3 P = below - n * glm::dot(below - hit.point, n);
    const Vec3& s = hit.sidewaysDir;
    const Vec3& f = hit.forwardDir;
    Vec3 heading(0.0f);
    if (const Rigidbody* rb = wheelCollider.attachedRigidbody()) {
        const Vec3 v = rb->velocity();
        const float speed = glm::length(v);
        if (speed > 1e-6f) heading = v / speed;
    }
    const float width = customWidthBool ? customWidthFloat : sk.standardBrandWidth;

    // Rolling straight the pair lies across the tyre; sliding sideways it turns towards the
    // rolling axis and narrows, as a sideways scuff does.
    const Vec3 O = s * (0.5f * width * scale * glm::dot(heading, f)) -
                   f * (0.1f * width * scale * glm::dot(heading, s));

    if (indexLastMark < 0 || indexLastMark >= static_cast<int>(car.lastPoint.size())) return false;
    Vec3& last = car.lastPoint[static_cast<std::size_t>(indexLastMark)];
    const Vec3 D = last - P - O;
    const float d2 = glm::dot(D, D);
    if (d2 < 0.1f && generateBool) return true;  // not far enough for a new segment yet

    auto* filter = wheelSkidMesh ? wheelSkidMesh->getComponent<MeshFilter>() : nullptr;
    Mesh* mesh = filter ? filter->mesh() : nullptr;
    if (!mesh) return false;
    const int N = mesh->vertexCount();
    if (N < 4 || static_cast<int>(mesh->triangles(0).size()) != 3 * N) return false;

    const bool firstEver = car.currentIndexes.find(indexLastMark) == car.currentIndexes.end();
    const int v = GetCurrentVerticeIndexForMesh(car, indexLastMark, N);
    const int a = ringIndex(N, v - 1);
    const int b = ringIndex(N, v - 2);
    const Vec3 lift = n * sk.groundDistance + s * lateralDisplacement;
    const Vec3 va = P + lift - O;
    const Vec3 vb = P + lift + O;

    Color colour(Vec3(sk.standardColor), Clamp(Clamp01(slip) * sk.standardOpacity, 0.01f, 1.0f));
    if (ground)
        colour = Color(Vec3(ground->color), Clamp(Clamp01(slip) * ground->opacity, 0.01f, 1.0f));

    // Only the new pair and the few indices round it change: the renderer re-sends just
    // those, not the whole trail.
    mesh->editPart(
        0, [&](std::vector<Vec3>& vertices, std::vector<Vec3>& normals, std::vector<Color>& colors,
               std::vector<Vec2>& uv, std::vector<std::uint32_t>& tris, Mesh::Part& part) {
            const auto at = [](int i) { return static_cast<std::size_t>(i); };
            part.vertex(at(a));
            part.vertex(at(b));
            vertices[at(a)] = va;
            vertices[at(b)] = vb;
            if (normals.size() == vertices.size()) normals[at(a)] = normals[at(b)] = n;
            if (colors.size() == vertices.size()) colors[at(a)] = colors[at(b)] = colour;

            // Erase the two segments just ahead of the trail: in a full buffer they are the
            // oldest, and left alone they would join this segment to one laid long ago.
            const int T = 3 * N;
            const int t = 3 * v;
            const auto write = [&](int k, std::uint32_t value) {
                const std::size_t i = at(ringIndex(T, k));
                tris[i] = value;
                part.index(i);
            };
            const std::uint32_t ahead = tris[at(ringIndex(T, t + 11))];
            for (int k = 0; k <= 10; ++k) write(t + k, ahead);

            const bool uvs = uv.size() == vertices.size();
            if (generateBool) {
                const auto idx = [&](int i) { return static_cast<std::uint32_t>(ringIndex(N, i)); };
                const std::uint32_t quad[6] = {idx(v - 2), idx(v - 4), idx(v - 3),
                                               idx(v - 3), idx(v - 1), idx(v - 2)};
                for (int k = 0; k < 6; ++k) write(t - 6 + k, quad[k]);
                if (uvs) {
                    const Vec2 step(d2 * 0.01f, 0.0f);
                    uv[at(a)] = uv[at(ringIndex(N, v - 3))] + step;
                    uv[at(b)] = uv[at(ringIndex(N, v - 4))] + step;
                }
            } else if (uvs) {
                uv[at(a)] = Vec2(0.0f, 0.0f);
                uv[at(b)] = Vec2(0.0f, 1.0f);
            }
        });
    last = va;

    // The box only grows: it must hold every segment still drawn, and growing it by the new
    // pair costs nothing where a full recount would walk the whole buffer every segment.
    Bounds box =
        firstEver ? Bounds::fromMinMax(glm::min(va, vb), glm::max(va, vb)) : mesh->bounds();
    box.encapsulate(va);
    box.encapsulate(vb);
    mesh->setBounds(box);
    return true;
}

}  // namespace sky

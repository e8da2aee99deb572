/*
 * Turns the start of a collision into its effects on the car, and dents or restores the body
 * meshes. GatherImpact filters out harmless hits, then shakes the camera, takes life, plays a
 * sound and adds the hit to running sums on the car. DeformMesh applies one dent to one mesh from
 * a world-space point and velocity. KeepOriginalDamageMeshes has to run before any dent, because
 * RestoreDamageMeshes puts back exactly what it copied.
 */
#include "vehicle/presentation/VehicleDamage.h"

#include <cmath>

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/render/MeshFilter.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/VehicleCameraRig.h"

namespace sky {
namespace {

// Gives null when the holder, its MeshFilter or the mesh is absent, which lets callers skip that
// slot.
Mesh* meshOf(const SceneRef& holder) {
    GameObject* o = holder.get();
    MeshFilter* f = o ? o->getComponent<MeshFilter>() : nullptr;
    return f ? f->mesh() : nullptr;
}

void playCollisionSound(RavoVehicleController& car) {
    const auto& clips = car._sounds.collisionSounds;
    GameObject* holder = car.beatsSoundAUD.get();
    AudioSource* source = holder ? holder->getComponent<AudioSource>() : nullptr;
    if (clips.empty() || !source) return;
    const int pick = car.engine().random().range(0, static_cast<int>(clips.size()));
    const AudioClipRef& name = clips[static_cast<std::size_t>(pick)];
    // An empty name in the list makes that pick silent, without a warning.
    if (name.empty()) return;
    std::string error;
    AudioClipPtr clip = AudioClips::find(name, &error);
    if (!clip) {
        // A clip that can't be found costs only the sound: GatherImpact carries on and still
        // queues the dent.
        Log::warning("Car '" + car.gameObject().name() + "': collision sound: " + error);
        return;
    }
    source->setClip(clip);
    source->playOneShot(clip);
}

}  // namespace

std::optional<VehicleDamage::Shake> VehicleDamage::ImpactShake(const RavoVehicleController& car) {
    const auto& cameras = car._cameras.cameras;
    const float tremor = car._cameras.cameraSettings.impactTremor;
    if (cameras.empty() || !(tremor > 0.0f)) return std::nullopt;
    // An index outside the list is pulled to the nearest camera, so -1 uses the first. The empty
    // list has to be ruled out first, or the upper bound would be -1.
    const int i = Clamp(car.indexCamera, 0, static_cast<int>(cameras.size()) - 1);
    // The amount per camera kind is the cameras' own rule; damage only asks for it.
    const VehicleCameraRig::Shake shake =
        VehicleCameraRig::impactShake(cameras[static_cast<std::size_t>(i)].rotationType, tremor);
    return Shake{shake.value, shake.returnStartPosition};
}

void VehicleDamage::GatherImpact(RavoVehicleController& car, const Collision& collision) {
    // Both front() and the division by the contact count below rely on there being at least one
    // contact.
    if (collision.contacts.empty()) return;
    const float speed = glm::length(collision.relativeVelocity);
    if (!(speed > kHarmlessSpeed)) return;
    // The car carried by something (a trailer hitch, a transporter) does not damage itself on
    // what carries it.
    if (const Transform* parent = car.transform().parent()) {
        // Only the first contact is looked at, and the hit is dropped when the car's side of it is
        // a collider on the parent object.
        const Collider* own = collision.contacts.front().thisCollider;
        if (own && &own->gameObject() == &parent->gameObject()) return;
    }

    // The player feels the hit through the camera first.
    car.shakeCamerasOnImpact();

    // Only life and dents depend on this switch; the shake and the sound come with every hit that
    // gets this far.
    if (car.enableDamageOnStart) {
        // The loss equals the speed in m/s: a hit at 12 takes life from 100 to 88, and from 8 to
        // the floor of 0.01.
        car.vehicleLife -= speed;
        if (car.vehicleLife < kLeastLife) car.vehicleLife = kLeastLife;
    }

    playCollisionSound(car);

    if (car._damage.deformMesh.meshes.empty() || !car.enableDamageOnStart) return;
    Vec3 point(0.0f);
    for (const ContactPoint& c : collision.contacts) point += c.point;
    point /= static_cast<float>(collision.contacts.size());
    // The mean contact point is stored in the car's own space, so hits gathered at different
    // moments still add up after the car has moved or turned. Both sums and the count must grow
    // together, since a mean is a sum divided by that count.
    car.ravo_sumImpactPosition += car.transform().inverseTransformPoint(point);
    car.ravo_sumImpactVelocity +=
        car.transform().inverseTransformDirection(collision.relativeVelocity);
    car.ravo_sumImpactCount += 1;
}

void VehicleDamage::DeformMesh(RavoVehicleController& car, GameObject& meshHolder,
                               const std::vector<Vec3>& originalMesh, Transform& localTransform,
                               const Vec3& contactPoint, const Vec3& contactVelocity) {
    MeshFilter* filter = meshHolder.getComponent<MeshFilter>();
    Mesh* mesh = filter ? filter->mesh() : nullptr;
    if (!mesh) return;
    std::vector<Vec3> v = mesh->vertices();
    // Originals of another size can't be matched vertex by vertex; the dent is still made, but
    // without the limit on distance.
    const bool haveOriginal = originalMesh.size() == v.size();
    const Vec3 q = localTransform.inverseTransformPoint(contactPoint);
    const Vec3 d = localTransform.inverseTransformDirection(contactVelocity);

    const DeformMeshClass& dm = car._damage.deformMesh;
    const float h = dm.hitDamage;
    const float A = dm.areaOfDeformation;
    const float s = car.KMh;
    // Speed strengthens the dent by at most 70 percent: with hitDamage 0.5 at 60 km/h, kh is 0.54
    // and depth becomes 0.5 * 1.54 = 0.77.
    const float kh = Clamp(h * s * 0.018f, 0.0f, 0.7f);
    const float kA = Clamp(A * s * 0.018f, 0.0f, 0.7f);
    const float area = A * (1.0f + kA);
    const float depth = h * (1.0f + kh);
    const float reach = area * 1.2f;
    const float limit = dm.maxDistortion * h * 2.0f;
    // The loop divides by area, so a zero or negative one leaves the mesh untouched.
    if (!(area > 0.0f)) return;

    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vec3 toVertex = q - v[i];
        const float d2 = glm::dot(toVertex, toVertex);
        if (!(d2 < area)) continue;
        const float fallOff = reach - std::sqrt(d2);
        v[i] += d * (depth * fallOff / area);
        if (!haveOriginal) continue;
        const Vec3 moved = v[i] - originalMesh[i];
        const float m = glm::length(moved);
        // The shift is measured from the undamaged vertex, so repeated hits can't add up past the
        // limit. With a limit of 0.5, a shift of 0.8 is scaled by 0.625 and keeps its direction.
        if (m > limit) v[i] = originalMesh[i] + moved * (limit / m);
    }
    mesh->setVertices(std::move(v));
    // Normals and bounds follow from the vertex positions and would go stale if left alone.
    mesh->recalculateNormals();
    mesh->recalculateBounds();
}

void VehicleDamage::KeepOriginalDamageMeshes(RavoVehicleController& car) {
    const auto& meshes = car._damage.deformMesh.meshes;
    // Slots without a mesh keep an empty list, so both arrays share one index. Calling this on a
    // dented mesh would make the dents the new original.
    car.ravo_originalMeshes.assign(meshes.size(), {});
    for (std::size_t i = 0; i < meshes.size(); ++i)
        if (Mesh* m = meshOf(meshes[i])) {
            car.ravo_originalMeshes[i] = m->vertices();
            m->markDynamic();
        }
}

void VehicleDamage::RestoreDamageMeshes(RavoVehicleController& car) {
    const auto& meshes = car._damage.deformMesh.meshes;
    // Bounded by both sizes, since the mesh list may have changed length since the copies were
    // taken.
    for (std::size_t i = 0; i < meshes.size() && i < car.ravo_originalMeshes.size(); ++i) {
        Mesh* m = meshOf(meshes[i]);
        const std::vector<Vec3>& original = car.ravo_originalMeshes[i];
        // A slot whose mesh was swapped for one of another size since is left as it is.
        if (!m || original.size() != static_cast<std::size_t>(m->vertexCount())) continue;
        m->setVertices(original);
        m->recalculateNormals();
        m->recalculateBounds();
    }
}

}  // namespace sky

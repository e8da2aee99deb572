/*
 * Puts test cameras on a car, drives it at a steady speed and works out where things should appear
 * on screen. mountCameras fills the car's own camera list, and cameraTransform reads that list by
 * index, so indices follow the order of the mounts. cruise drives the frames, and its callbacks
 * are where a test can compare a camera with drawnPoint through aimError.
 */
#include "CameraFixture.h"

#include "platform/audio/AudioListener.h"
#include "platform/render/Camera.h"
#include "vehicle/presentation/VehicleCameraRig.h"

namespace sky::test {

void mountCameras(RavoVehicleController& car, const std::vector<CameraMount>& mounts) {
    Engine& engine = car.engine();
    // The old objects go at once, before the list that refers to them is cleared.
    for (CameraTypeClass& old : car._cameras.cameras)
        if (GameObject* o = old._camera.get()) engine.destroyImmediate(*o);
    car._cameras.cameras.clear();
    int n = 0;
    for (const CameraMount& m : mounts) {
        GameObject& o = engine.createObject("TestCamera" + std::to_string(n++),
                                            m.worldPlaced ? nullptr : &car.transform());
        if (m.worldPlaced) {
            o.transform().setPositionAndRotation(m.position, AngleAxis(m.yawDegrees, kWorldUp));
        } else {
            o.transform().setLocalPosition(m.position);
            o.transform().setLocalRotation(AngleAxis(m.yawDegrees, kWorldUp));
        }
        o.addComponent<Camera>().depth = VehicleCameraRig::kCameraDepth;
        CameraTypeClass entry;
        entry._camera.reset(&o);
        entry.rotationType = m.kind;
        entry.internalCamera = m.internal;
        entry.volume = m.volume;
        car._cameras.cameras.push_back(entry);
    }
}

Transform& cameraTransform(const RavoVehicleController& car, int index) {
    return car._cameras.cameras.at(static_cast<std::size_t>(index))._camera->transform();
}

Vec3 drawnPoint(const CarRig& rig, const Vec3& p) {
    const Rigidbody& body = rig.body();
    const float alpha = PhysicsWorld::interpolationAlpha(rig.engine.time());
    // This is the turn from the physics pose to the drawn one; applied to the point's offset from
    // the body, it carries the point along rigidly.
    const Quat turn = body.interpolatedRotation(alpha) * glm::inverse(body.rotation());
    return body.interpolatedPosition(alpha) + turn * (p - body.position());
}

void cruise(CarRig& rig, float kmh, int frames, float dt, const std::function<void(int)>& each,
            const std::function<void(int)>& after) {
    for (int i = 0; i < frames; ++i) {
        // Throttle against the speed error, with enough held to overcome the drag.
        const float error = kmh - rig.forwardSpeed() * 3.6f;
        // At 5 km/h too slow this gives 0.3 + 0.5 = 0.8; full throttle is reached at 7 km/h too
        // slow, and -1 at 13 too fast.
        rig.setInputs(Clamp(0.3f + error * 0.1f, -1.0f, 1.0f), 0.0f);
        if (each) each(i);
        rig.engine.runFrame(dt);
        if (after) after(i);
    }
}

float aimError(const Transform& cam, const Vec3& point) {
    return AngleBetween(cam.forward(), point - cam.position());
}

}  // namespace sky::test

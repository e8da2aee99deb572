// Ground contact: the grounded flags, the ground match by tag, physics material and terrain
// texture, the grip per ground, the extra tyre-slip forces and the suspension height.
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Terrain.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/DrivingFormulas.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

void RavoVehicleController::CheckGroundedWheelsOnFixedUpdate() {
    auto grounded = [](WheelCollider* w) { return w && w->isGrounded(); };
    wheelFDIsGrounded = grounded(mainWheel(0));
    wheelFEIsGrounded = grounded(mainWheel(1));
    wheelTDIsGrounded = grounded(mainWheel(2));
    wheelTEIsGrounded = grounded(mainWheel(3));
    int n = int(wheelFDIsGrounded) + int(wheelFEIsGrounded) + int(wheelTDIsGrounded) +
            int(wheelTEIsGrounded);
    for (const WheelClass& extra : _wheels.extraWheels)
        if (grounded(extra.wheelCollider.get())) ++n;
    groundedWheels = n;
}

// ---- terrain ------------------------------------------------------------------------------

std::vector<float> RavoVehicleController::TerrainComposition(const Vec3& worldPosition,
                                                             Terrain* myTerrain) {
    Terrain* terrain = myTerrain;
    if (!terrain) terrain = engine().findObjectOfType<Terrain>();
    terrainData.reset(terrain);
    if (!terrain) return {};
    const auto cell = terrainCell(worldPosition, terrain->transform().position(), terrain->size(),
                                  terrain->alphamapWidth(), terrain->alphamapHeight());
    if (!cell) return {};
    alphaMaps = terrain->alphamapWeights(cell->x, cell->z);
    terrainCompositionMix = alphaMaps;
    return terrainCompositionMix;
}

int RavoVehicleController::GetDominantTerrainTextureInWorldPosition(const Vec3& worldPosition) {
    terrainCompositionArray = TerrainComposition(worldPosition, activeTerrain_optional.get());
    return dominantIndex(terrainCompositionArray);
}

// ---- ground match -------------------------------------------------------------------------

bool RavoVehicleController::groundMatches(const WheelHit& hit, const std::string& groundTag,
                                          const PhysicMaterialRef& material,
                                          const std::vector<int>& textureIndices) {
    const Collider* collider = hit.collider;
    if (!collider) return false;
    const GameObject& touched = collider->gameObject();
    auto byTag = [&] { return !groundTag.empty() && touched.compareTag(groundTag); };
    auto byMaterial = [&] { return material && collider->sharedMaterial() == material; };
    auto byTexture = [&] {
        Terrain* terrain = activeTerrain_optional.get();
        if (!terrain || &terrain->gameObject() != &touched || textureIndices.empty()) return false;
        const int index = GetDominantTerrainTextureInWorldPosition(hit.point);
        if (index == -1) return false;
        for (int i : textureIndices)
            if (i == index) return true;
        return false;
    };
    switch (_groundDetection) {
        case GroundDetectionMode::Tag:
            return byTag();
        case GroundDetectionMode::PhysicMaterial:
            return byMaterial();
        case GroundDetectionMode::TerrainTextureIndices:
            return byTexture();
        case GroundDetectionMode::All:
            return byTag() || byMaterial() || byTexture();
    }
    return false;
}

const GroundFrictionSubClass* RavoVehicleController::matchingGround(const WheelHit& hit) {
    for (const GroundFrictionSubClass& g : _groundFriction.grounds)
        if (groundMatches(hit, g.groundTag, g.physicMaterial, g.terrainTextureIndices)) return &g;
    return nullptr;
}

// ---- grip ---------------------------------------------------------------------------------

void RavoVehicleController::SetWheelCollidersFrictionFixedUpdate(WheelCollider& collider) {
    if (!collider.GetGroundHit(tempWheelHit)) return;
    float kf = _groundFriction.standardForwardFriction;
    float ks = _groundFriction.standardSideFriction;
    if (const GroundFrictionSubClass* g = matchingGround(tempWheelHit)) {
        kf = g->forwardFriction;
        ks = g->sidewaysFriction;
    }
    WheelFrictionCurve fw = collider.forwardFriction();
    WheelFrictionCurve sw = collider.sidewaysFriction();
    // Curves are rebuilt only on a change of ground, not every step.
    if (fw.stiffness == kf && sw.stiffness == ks) return;
    fw.stiffness = kf;
    sw.stiffness = ks;
    collider.setForwardFriction(fw);
    collider.setSidewaysFriction(sw);
}

// ---- tyre-slip forces ---------------------------------------------------------------------

Vec2 RavoVehicleController::WheelLocalVelocity(const WheelHit& hit) const {
    const Rigidbody* rb = body();
    const Vec3 v = rb ? rb->getPointVelocity(hit.point) : Vec3(0.0f);
    return wheelLocalVelocity(v, hit.normal, hit.sidewaysDir, hit.forwardDir);
}

Vec2 RavoVehicleController::LocalSurfaceForce(const WheelHit& hit) const {
    const Rigidbody* rb = body();
    const Vec3 v = rb ? rb->getPointVelocity(hit.point) : Vec3(0.0f);
    return localSurfaceForce(v, hit.normal, hit.sidewaysDir, hit.forwardDir, hit.force);
}

void RavoVehicleController::TireSlips(WheelCollider& wheel, const WheelHit& hit) {
    const Rigidbody* rb = body();
    const Vec2 local = WheelLocalVelocity(hit);
    TireSlipInputs in;
    in.vs = local.x;
    in.vf = local.y;
    in.fs = LocalSurfaceForce(hit).x;
    in.kmh = KMh;
    in.maxVelocityKMh = static_cast<float>(_vehicleTorque.maxVelocityKMh);
    in.bodySpeed = rb ? glm::length(rb->velocity()) : 0.0f;
    in.mass = static_cast<float>(_vehicleSettings.vehicleMass);
    in.hitSidewaysSlip = tempWheelHit.sidewaysSlip;
    in.verticalInput = verticalInput;
    in.steerDemand = volantDir_horizontalInput;
    in.springStiffness = wheel.suspensionSpring().spring;
    in.localSurfaceForce = _vehiclePhysicStabilizers.localSurfaceForce;
    in.brakeTorque = wheel.brakeTorque();
    in.hitForce = hit.force;
    const PhysicsWorld* world = engine().system<PhysicsWorld>();
    in.gravityY = world ? world->gravity().y : -9.81f;
    in.sprungMass = wheel.sprungMass();
    in.step = fixedDeltaTime;
    in.tireSlipsFactor = _vehiclePhysicStabilizers.tireSlipsFactor;
    const TireSlipResult r = tireSlips(in);
    tireSL = r.tireSL;
    tireFO = r.tireFO;
}

void RavoVehicleController::SetWheelForces(WheelCollider& wheel) {
    if (!wheel.GetGroundHit(tempWheelHit)) return;
    Rigidbody* rb = body();
    if (!rb) return;
    const WheelHit hit = tempWheelHit;
    TireSlips(wheel, hit);

    // The lever is the height of the centre of mass above the contact of a wheel at rest.
    const Vec3 wheelLocal = transform().inverseTransformPoint(wheel.transform().position());
    const float r = wheel.radius() + (rb->centerOfMass().y - wheelLocal.y) +
                    wheel.suspensionDistance() * (1.0f - wheel.suspensionSpring().targetPosition);
    Vec3 p = hit.point + wheel.transform().up() * r * _vehiclePhysicStabilizers.helpToStraightenOut;
    const float steer = wheel.steerAngle();
    if (std::fabs(volantDir_horizontalInput) > 0.1f && steer != 0.0f &&
        Sign(steer) != Sign(tireSL.x))
        p += hit.forwardDir * _vehiclePhysicStabilizers.helpToTurn;
    rb->addForceAtPosition(hit.sidewaysDir * tireFO.x, p);
    rb->addForceAtPosition(hit.forwardDir * tireFO.y * 3.0f, hit.point + transform().up());
}

// ---- suspension height --------------------------------------------------------------------

void RavoVehicleController::SetGeneralSuspensionHeight() {
    const auto& heights = _suspension.vehicleCustomHeights;
    if (heights.empty()) return;
    const int index =
        Clamp(_suspension.indexCustomSuspensionHeight, 0, static_cast<int>(heights.size()) - 1);
    const float target = heights[static_cast<std::size_t>(index)];
    for (int i = 0; i < wheelCount(); ++i) {
        WheelClass* rec = wheelRecord(i);
        WheelCollider* w = rec ? rec->wheelCollider.get() : nullptr;
        if (w && w->suspensionDistance() != target)
            w->setSuspensionDistance(MoveTowards(w->suspensionDistance(), target, fixedDeltaTime));
    }
}

}  // namespace sky

// Ground contact: the grounded flags, the ground match by tag, physics material and terrain
// texture, the grip per ground, the extra tyre-slip forces and the suspension height.
#include <algorithm>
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

// Takes the contact snapshot that DiscoverAverageRpm and the rules based on the main wheels' flags
// work from. A missing wheel counts as airborne, and groundedWheels includes the extra wheels, so
// it can exceed 4.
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
    // Without a terrain handed in, one found in the scene is used. An empty result means there is
    // no terrain or no cell for the position; alphaMaps and terrainCompositionMix then keep their
    // earlier values.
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
    // The tests are lambdas so that only those the mode needs are run. In mode All the order is
    // tag, material, texture, and the terrain lookup is skipped once an earlier test matches.
    const Collider* collider = hit.collider;
    if (!collider) return false;
    const GameObject& touched = collider->gameObject();
    auto byTag = [&] { return !groundTag.empty() && touched.compareTag(groundTag); };
    // Without the check for a null material, an entry that names none would match every collider
    // that has none.
    auto byMaterial = [&] { return material && collider->sharedMaterial() == material; };
    auto byTexture = [&] {
        Terrain* terrain = activeTerrain_optional.get();
        // The texture counts only when the wheel touches the active terrain itself, so a bridge
        // standing on it does not take the ground of the texture underneath.
        if (!terrain || &terrain->gameObject() != &touched || textureIndices.empty()) return false;
        const int index = GetDominantTerrainTextureInWorldPosition(hit.point);
        if (index == -1) return false;
        // With indices 2 and 5, a dominant texture of 5 matches; a weaker texture in the mix is
        // not considered.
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

// The first match wins, so the order of the list is its priority. The result points into the list,
// and the wheel views and stepGround_ hold on to it during a step: the list must not change
// meanwhile. Null means the standard friction applies.
const GroundFrictionSubClass* RavoVehicleController::matchingGround(const WheelHit& hit) {
    for (const GroundFrictionSubClass& g : _groundFriction.grounds)
        if (groundMatches(hit, g.groundTag, g.physicMaterial, g.terrainTextureIndices)) return &g;
    return nullptr;
}

// ---- the step's shared view of each wheel -------------------------------------------------

RavoVehicleController::WheelStepView& RavoVehicleController::stepView(WheelCollider& wheel) {
    // Most calls find the view gathered this step: that path stays short.
    for (WheelStepView& v : stepViews_)
        if (v.wheel == &wheel) return inStep_ && v.gathered ? v : gatherStepView(&v, wheel);
    return gatherStepView(nullptr, wheel);
}

// Refills the given view in place, or adds one for a wheel that has none yet. Outside a step the
// view is not marked as gathered, so stepView reads the wheel again at the next call instead of
// handing out an old contact.
RavoVehicleController::WheelStepView& RavoVehicleController::gatherStepView(WheelStepView* view,
                                                                            WheelCollider& wheel) {
    if (!view) view = &addWheelView(stepViews_, wheel);
    // Its contact and its mount as they stand this step (neither changes until the world
    // steps); the ground match waits until a rule asks for it.
    view->gathered = inStep_;
    view->grounded = wheel.GetGroundHit(view->hit);
    wheel.mountPose(view->position, view->rotation);
    view->inverseRotation = glm::inverse(view->rotation);
    view->up = view->rotation * kWorldUp;
    view->scale = wheel.transform().lossyScale();
    // The wheel may stand on another collider now, so the previous match is dropped; groundUnder
    // works it out again on demand.
    view->groundKnown = false;
    view->ground = nullptr;
    return *view;
}

// Undoes the car's position, rotation and scale by hand from the values kept for the step. For an
// unrotated car at height 1 with scale 2, a point at height 2 gives (2 - 1) / 2 = 0.5. A zero
// scale gives 0 instead of a division by zero.
float RavoVehicleController::carLocalHeight(const Vec3& world) const {
    if (!inStep_) return transform().inverseTransformPoint(world).y;
    const float y = (stepCarInverseRotation_ * (world - stepCarPosition_)).y;
    const float s = stepCarScale_.y;
    return s != 0 ? y / s : 0;
}

float RavoVehicleController::stepGravityY() {
    if (inStep_) return stepGravityY_;
    const PhysicsWorld* world = engine().system<PhysicsWorld>();
    return world ? world->gravity().y : -9.81f;
}

// Looks in two places before matching: the wheel's own view, then the last collider matched this
// step. groundKnown is separate from the pointer because null is a valid answer; without it, a
// wheel on unlisted ground would be matched again at every request.
const GroundFrictionSubClass* RavoVehicleController::groundUnder(WheelStepView& view) {
    if (!view.grounded) return nullptr;
    if (view.groundKnown && inStep_) return view.ground;
    const Collider* collider = view.hit.collider;
    // A match by tag or material is the collider's own, the same for every wheel on it; on
    // the terrain the texture under each wheel can decide, so each wheel matches afresh.
    const Terrain* terrain = activeTerrain_optional.get();
    const bool byPoint = collider && terrain && &terrain->gameObject() == &collider->gameObject();
    // With four wheels on one road collider, the first one matches and the other three reuse its
    // result, even when that result is null.
    if (inStep_ && collider && collider == stepGroundCollider_ && !byPoint) {
        view.ground = stepGround_;
    } else {
        view.ground = matchingGround(view.hit);
        // A terrain match is not shared, since it holds for one contact point only. Nothing is
        // shared outside a step either, where the collider could have changed by the next call.
        if (inStep_ && collider && !byPoint) {
            stepGroundCollider_ = collider;
            stepGround_ = view.ground;
        }
    }
    view.groundKnown = true;
    return view.ground;
}

// ---- grip ---------------------------------------------------------------------------------

void RavoVehicleController::SetWheelCollidersFrictionFixedUpdate(WheelCollider& collider) {
    WheelStepView& view = stepView(collider);
    // An airborne wheel keeps the stiffness of the ground it left.
    if (!view.grounded) return;
    tempWheelHit = view.hit;
    float kf = _groundFriction.standardForwardFriction;
    float ks = _groundFriction.standardSideFriction;
    if (const GroundFrictionSubClass* g = groundUnder(view)) {
        kf = g->forwardFriction;
        ks = g->sidewaysFriction;
    }
    // Curves are rebuilt only on a change of ground, not every step.
    if (collider.forwardFriction().stiffness == kf && collider.sidewaysFriction().stiffness == ks)
        return;
    // The curves are copied and only their stiffness is replaced, so the rest of their shape stays
    // as tuned.
    WheelFrictionCurve fw = collider.forwardFriction();
    WheelFrictionCurve sw = collider.sidewaysFriction();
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

// Leaves its results in tireSL and tireFO, which hold for the last wheel only and must be used
// before the next one is worked out. The caller has to put this wheel's contact in tempWheelHit
// first, because the sideways slip is read from there and not from hit.
void RavoVehicleController::TireSlips(WheelCollider& wheel, const WheelHit& hit) {
    const Rigidbody* rb = body();
    // The patch's velocity once for both of its readings.
    const Vec3 v = rb ? rb->getPointVelocity(hit.point) : Vec3(0.0f);
    const Vec2 local = wheelLocalVelocity(v, hit.normal, hit.sidewaysDir, hit.forwardDir);
    TireSlipInputs in;
    in.vs = local.x;
    in.vf = local.y;
    in.fs = localSurfaceForce(v, hit.normal, hit.sidewaysDir, hit.forwardDir, hit.force).x;
    in.kmh = KMh;
    in.maxVelocityKMh = static_cast<float>(_vehicleTorque.maxVelocityKMh);
    // A negative stepBodySpeed_ means no speed is held for the step, so it is taken from the body,
    // or is 0 without one.
    in.bodySpeed = stepBodySpeed_ >= 0.0f ? stepBodySpeed_
                   : rb                   ? glm::length(rb->velocity())
                                          : 0.0f;
    in.mass = static_cast<float>(_vehicleSettings.vehicleMass);
    in.hitSidewaysSlip = tempWheelHit.sidewaysSlip;
    in.verticalInput = verticalInput;
    in.steerDemand = volantDir_horizontalInput;
    in.springStiffness = wheel.suspensionSpring().spring;
    in.localSurfaceForce = _vehiclePhysicStabilizers.localSurfaceForce;
    in.brakeTorque = wheel.brakeTorque();
    in.hitForce = hit.force;
    in.gravityY = stepGravityY();
    in.sprungMass = wheel.sprungMass();
    in.step = fixedDeltaTime;
    in.tireSlipsFactor = _vehiclePhysicStabilizers.tireSlipsFactor;
    const TireSlipResult r = tireSlips(in);
    tireSL = r.tireSL;
    tireFO = r.tireFO;
}

// Pushes the body with two forces per grounded wheel, one sideways and one along the wheel.
// tempWheelHit is set before TireSlips because that call reads it.
void RavoVehicleController::SetWheelForces(WheelCollider& wheel) {
    const WheelStepView& view = stepView(wheel);
    if (!view.grounded) return;
    tempWheelHit = view.hit;
    Rigidbody* rb = body();
    if (!rb) return;
    const WheelHit& hit = view.hit;
    TireSlips(wheel, hit);

    // The lever is the height of the centre of mass above the contact of a wheel at rest.
    const float r = wheel.radius() + (rb->centerOfMass().y - carLocalHeight(view.position)) +
                    wheel.suspensionDistance() * (1.0f - wheel.suspensionSpring().targetPosition);
    // Raising the point shortens the lever with which the side force rolls the car: at
    // helpToStraightenOut 1 it acts level with the centre of mass of a car at rest, at 0 on the
    // contact itself. With r = 0.55 and a setting of 0.5 it is raised by 0.275.
    Vec3 p = hit.point + view.up * r * _vehiclePhysicStabilizers.helpToStraightenOut;
    const float steer = wheel.steerAngle();
    // When the driver steers and the wheel's angle and sideways slip have opposite signs, the side
    // force acts further forward, which changes its turning lever. A wheel at angle 0 has no side
    // to compare and is left out.
    if (std::fabs(volantDir_horizontalInput) > 0.1f && steer != 0.0f &&
        Sign(steer) != Sign(tireSL.x))
        p += hit.forwardDir * _vehiclePhysicStabilizers.helpToTurn;
    rb->addForceAtPosition(hit.sidewaysDir * tireFO.x, p);
    // The lengthwise force acts one unit above the contact along the car's up, so its pitching
    // lever is fixed and does not follow helpToStraightenOut.
    rb->addForceAtPosition(hit.forwardDir * tireFO.y * 3.0f,
                           hit.point + (inStep_ ? stepCarUp_ : transform().up()));
}

// ---- suspension height --------------------------------------------------------------------

void RavoVehicleController::SetGeneralSuspensionHeight() {
    const auto& heights = _suspension.vehicleCustomHeights;
    // This has to come before the clamp: with an empty list the upper bound would be -1 and no
    // entry could be chosen.
    if (heights.empty()) return;
    // An index out of range takes the nearest end: with three heights, 7 selects the last and -1
    // the first.
    const int index =
        Clamp(_suspension.indexCustomSuspensionHeight, 0, static_cast<int>(heights.size()) - 1);
    const float target = heights[static_cast<std::size_t>(index)];
    for (int i = 0; i < wheelCount(); ++i) {
        WheelClass* rec = wheelRecord(i);
        WheelCollider* w = rec ? rec->wheelCollider.get() : nullptr;
        // The travel changes by at most fixedDeltaTime per step, which is one unit per second:
        // from 0.1 to 0.3 takes 0.2 s, so the car rises or sinks smoothly. MoveTowards ends
        // exactly on the target, so the comparison then stops further writes.
        if (w && w->suspensionDistance() != target)
            w->setSuspensionDistance(MoveTowards(w->suspensionDistance(), target, fixedDeltaTime));
    }
}

}  // namespace sky

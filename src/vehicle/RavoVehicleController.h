#pragma once
// The car. One component per drivable vehicle: it holds the car's settings records and all
// of its run-time state, and it is the only code that writes motor torque, brake torque,
// steer angles, suspension and friction into the car's physics wheels and the only code
// that pushes the car's body.
//
// The work is split by subject over several source files, all members of this class:
//   RavoVehicleController.cpp   update cycle, control states, AI hand-over, stuck report
//   VehicleStartup.cpp          enable-time set-up, start-up, tear-down, validation
//   VehicleDrivetrain.cpp       wheel speeds, engine speed, fuel, engine start, gearbox,
//                               drive torque
//   VehicleBrakesSteering.cpp   brakes, anti-lock, engine brake, steering
//   VehicleGroundFriction.cpp   grounded flags, ground match, grip, tyre-slip forces,
//                               suspension height
//   VehicleStabilizers.cpp      anti-roll, slide and yaw aids, air control, drags, downforce
//   VehiclePresentationHooks.cpp  the calls into cameras, sounds, lights, particles, skid
//                               marks, damage, wheel meshes and gauges; the cameras' work
//                               is in presentation/VehicleCameraRig and VehicleCameraMoves
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Terrain.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/DrivingRecords.h"
#include "vehicle/WheelRecords.h"
#include "vehicle/presentation/CameraRecords.h"
#include "vehicle/presentation/DamageRecords.h"
#include "vehicle/presentation/GaugeRecords.h"
#include "vehicle/presentation/LightRecords.h"
#include "vehicle/presentation/NeedleTurn.h"
#include "vehicle/presentation/ParticleRecords.h"
#include "vehicle/presentation/SkidMarkRecords.h"
#include "vehicle/presentation/SoundRecords.h"

namespace sky {

class AudioSource;
class Rigidbody;
class Terrain;
class RavoSceneController;

class RavoVehicleController : public Component {
public:
    /// Who drives the car.
    enum class ControlState : int { isNull = 0, isAI = 1, isPlayer = 2 };

    RavoVehicleController();

    // ---- settings, stored with the scene ------------------------------------------------
    bool automaticGears = true;
    VehicleSubstepsClass substeps;
    std::vector<Ref<GameObject>> doorPosition;  ///< where a driver gets in or out
    VehicleCamerasClass _cameras;
    TorqueAdjustmentClass _vehicleTorque;
    SuspensionAdjustmentClass _suspension;
    VehiclePhysicsStabilizersClass _vehiclePhysicStabilizers;
    VehicleBrakesClass _brakes;
    VehicleAdjustmentClass _vehicleSettings;
    VolantSettingsClass _steeringWheel;
    FuelAdjustmentClass _fuel;
    VehicleDamageClass _damage;
    VehicleWheelsClass _wheels;
    VehicleLightsClass _lights;
    VehicleSoundsClass _sounds;
    VehicleParticlesClass _particles;
    SpeedometerAndOthersClass _speedometer;
    GroundDetectionMode _groundDetection = GroundDetectionMode::All;
    Ref<Terrain> activeTerrain_optional;
    VehicleGroundSoundsClass _groundSounds;
    GroundFrictionClass _groundFriction;
    std::vector<DustParticleClass> _groundParticles;
    VehicleSkidMarksClass _skidMarks;
    VehicleAISettings AISettings;  ///< "_AISettings"
    ShaderRef skidMarksShader;
    SceneRef wheelDustParticle;
    /// Prefab of a scene controller made when the scene has none (assets path).
    std::string _mainSceneControl;

    template <class V>
    void fields(V& v) {
        v("automaticGears", automaticGears);
        v("substeps", substeps);
        v("doorPosition", doorPosition);
        v("_cameras", _cameras);
        v("_vehicleTorque", _vehicleTorque);
        v("_suspension", _suspension);
        v("_vehiclePhysicStabilizers", _vehiclePhysicStabilizers);
        v("_brakes", _brakes);
        v("_vehicleSettings", _vehicleSettings);
        v("_steeringWheel", _steeringWheel);
        v("_fuel", _fuel);
        v("_damage", _damage);
        v("_wheels", _wheels);
        v("_lights", _lights);
        v("_sounds", _sounds);
        v("_particles", _particles);
        v("_speedometer", _speedometer);
        v("_groundDetection", _groundDetection);
        v("activeTerrain_optional", activeTerrain_optional);
        v("_groundSounds", _groundSounds);
        v("_groundFriction", _groundFriction);
        v("_groundParticles", _groundParticles);
        v("_skidMarks", _skidMarks);
        v("_AISettings", AISettings);
        v("skidMarksShader", skidMarksShader);
        v("wheelDustParticle", wheelDustParticle);
        v("_mainSceneControl", _mainSceneControl);
    }

    // ---- inputs, written by the driver every frame ------------------------------------
    float verticalInput = 0;    ///< throttle positive; brake and reverse negative; -1 … 1
    float horizontalInput = 0;  ///< steering, -1 full left … 1 full right
    float mouseXInput = 0;
    float mouseYInput = 0;
    float mouseScrollWheelInput = 0;

    // ---- run-time state ---------------------------------------------------------------
    bool _error = false;  ///< lacks one of its four main physics wheels: inert
    bool changinGearsAuto = false;
    bool brakingAuto = false;
    bool colliding = false;
    bool windLoop = false, boolTimeAirBrake = false, loopBlinkersOn = false;
    bool enableLightsOnStart = false, enableDamageOnStart = false;
    bool enableSkidMarksOnStart = false, enableParticlesOnStart = false;
    float mediumRPM = 0;                  ///< rpm, mean of the grounded wheels
    float volantDir_horizontalInput = 0;  ///< steering demand
    float angleSteeringClamp = 0;         ///< steering position, -1 … 1
    float finalAngleDegress = 0;          ///< degrees, steer angle of the steered wheels
    float angleVolantIntern = 0;          ///< steering-wheel object position, -1 … 1
    float volantStartRotation = 0;        ///< degrees, its rest angle
    float previousRotation = 0;           ///< degrees, heading at the previous step
    float volantDistortion = 0;           ///< steering offset of a damaged car
    float lastKnownTorque = 0;            ///< N·m, smoothed engine torque
    float pitchAUDforRPM = 1;             ///< normalised engine speed
    float speedLerpSound = 5;
    float vehicleScale = 1;     ///< vertical world scale at start
    float rpmTorqueFactor = 0;  ///< launch bonus
    float fixedDeltaTime = 0;   ///< s, this physics step
    float rpmFactorSpeedometerModel1 = 0, speedFactorSpeedometerModel1 = 0;
    float rpmFactorSpeedometerModel2 = 0, speedFactorSpeedometerModel2 = 0;
    Vec3 speedPointerStartRotation{0.0f}, rpmPointerStartRotation{0.0f},
        fuelPointerStartRotation{0.0f};
    NeedleTurn speedPointerTurn, rpmPointerTurn, fuelPointerTurn;
    float intensityFlashingL = 0, brakeLightIntensityParameter = 0, intensitySirenL = 0;
    float lastRightFrontPositionY = 0, lastLeftFrontPositionY = 0;
    float lastRightRearPositionY = 0, lastLeftRearPositionY = 0;
    float sensImpactFR = 0, sensImpactFL = 0, sensImpactRR = 0, sensImpactRL = 0;
    float currentEngineBrakeLerpValue = 0;  ///< N, engine brake force
    std::vector<float> lastPositionYExtraWheels, sensImpactExtraWheels;
    std::vector<float> headlightsRange;
    std::vector<int> wheelEmitterSoundX, wheelBlockSoundX;
    std::vector<int> wheelEmitterSoundXSkid, wheelBlockSoundXSkid;
    bool forwardTempSKid = false, forwardHandBrakeSKid = false;
    Ref<Rigidbody> ravo_Rigidbody;
    SceneRef engineSoundAUD, flashingSoundAUD, hornSoundAUD, beatsSoundAUD, beatsOnWheelSoundAUD,
        skiddingSoundAUD, windSoundAUD, airBrakeSoundAUD, sirenSoundAUD, handBrakeSoundAUD;
    std::vector<SceneRef> groundSoundsAUD, groundSoundsAUDSkid;
    bool handBrakeSoundWasPlayed = false;
    bool engineStartHeard = false;     ///< `enableEngineSound` as the sounds last saw it
    bool wheelHeightsSettled = false;  ///< the wheel heights for the knocks are from a step
    /// s of game time when TimeHornSound's wait is due; -1 once it has cleared the request.
    double hornTimerEnds = -1;
    std::vector<Ref<WheelCollider>> wheelColliderList;  ///< FR, FL, RR, RL, then the extras
    Vec2 tireSL{0.0f}, tireFO{0.0f};
    WheelHit tempWheelHit;
    float inclinationFactorForcesDown = 1;  ///< how upright the car is
    float downForceFixedUpdateRef = 0;      ///< N, smoothed downforce
    bool isBraking = false;
    float absLerpFactor = 0;
    float reverseForceTimer = 0;  ///< s without throttle
    bool wheelFDIsGrounded = false, wheelFEIsGrounded = false;
    bool wheelTDIsGrounded = false, wheelTEIsGrounded = false;
    int groundedWheels = 0;
    // Skid-mark meshes.
    std::map<int, int> currentIndexes;
    std::vector<Vec3> lastPoint;
    int CacheSize = 2400;
    std::vector<Vec3> vertices, normals;
    std::vector<Color> colors;
    std::vector<Vec2> uv;
    std::vector<int> tris;
    // Terrain texture weights at the last sampled point.
    Ref<Terrain> terrainData;
    std::vector<float> terrainCompositionArray, alphaMaps, terrainCompositionMix;
    // Cameras.
    int cameraTypeIndice = 0, indexCamera = 0;
    bool changeTypeCamera = false, changeDistance = false, orbitalOn = false,
         orbitalOnTempFactor = false;
    float rotationX = 0, rotationY = 0, orbitTime = 0, rotationXETS = 0, rotationYETS = 0;
    std::vector<SceneRef> objStraightStopCameras, startPositionCameras;
    std::vector<Quat> startRotationCameras;
    std::vector<Vec3> startCamerasPosition_Vector3, startOffsetCameras;
    std::vector<float> xOrbit, yOrbit, distanceOrbitCamera, distanceFollowCam;
    // Impacts gathered for the deferred deformation.
    int ravo_sumImpactCount = 0;
    float ravo_lastImpactTime = 0;                                    ///< s of game time
    Vec3 ravo_sumImpactPosition{0.0f}, ravo_sumImpactVelocity{0.0f};  ///< car's local frame
    std::vector<std::vector<Vec3>> ravo_originalMeshes;

    // ---- public state, read by the rest of the game -----------------------------------
    float KMh = 0;        ///< km/h, never negative
    int currentGear = 0;  ///< -1 reverse, 0 neutral, 1 … numberOfGears
    bool handBrakeTrue = false;
    float vehicleLife = 0;
    float currentFuelLiters = 0;  ///< l
    bool hornIsOn = false;
    bool youCanCall = false;  ///< no engine start or stop under way
    bool theEngineIsRunning = false;
    bool enableEngineSound = false;
    bool changinGears = false;  ///< a manual shift is under way
    bool lowLightOn = false, highLightOn = false, headlightsOn = false;
    bool disableBlinkers1 = false, disableBlinkers2 = false, alertOn = false;
    bool rightBlinkersOn = false, leftBlinkersOn = false, extraLightsOn = false;
    float brakeLightsIntensity = 0;
    bool kelt_useMainLights = false, kelt_useHeadLights = false, kelt_useExtraLights = false,
         kelt_useWarningOrFlashingLights = false;
    ControlState _vehicleState = ControlState::isNull;
    Ref<RavoSceneController> _sceneController;

    // ---- operations -------------------------------------------------------------------
    void EnterInVehicle(bool _isPlayer);
    void ExitTheVehicle();
    void VehicleAIUpdate();
    void CheckStuckVehicle();
    void AIHornInput();
    void AISuspensionHeight();
    void AIMainLights();
    void AIHeadLights();
    void AIFlashesRightAlert();
    void AIFlashesLeftAlert();
    void AIWarningLight();
    void AIExtraLights();

    // Timed sequences (also startable by name, with one argument).
    Routine StartEngineCoroutine(bool startEngine);
    Routine ChangeGears(int gear);
    Routine TimeAutoGears(int gear, float changeGearTime, float waitingTime);

    /// Repairs the settings as the authoring tool does whenever it loads or edits them.
    void OnValidate();
    /// The value repairs of OnValidate alone (settings only, no scene needed).
    void RepairSettings();
    /// The wiring checks of OnValidate alone: wheel sizes and wheel meshes.
    void CheckWiring();
    /// After a file (car file, prefab, level) sets the fields: the repairs, each warned with
    /// the file and the field, and the wiring checks once the car wakes.
    void onFieldsRead(ReadContext& ctx);

    // Engine hooks.
    void onEnable() override;
    void onStart() override;
    void onUpdate() override;
    void onFixedUpdate() override;
    void onLateUpdate() override;
    void onDisable() override;
    void onDestroy() override;
    void onCollisionEnter(const Collision& collision) override;
    void onCollisionStay(const Collision& collision) override;
    void onCollisionExit(const Collision& collision) override;

    // ---- the pieces of the cycle (public so tests can name them) ------------------------
    // Start-up.
    void SetValues();
    void SetWheelCollidersOnStart();
    void SetWheelColliderFrictionOnStart(WheelCollider& collider, bool useCustomFriction,
                                         float extSlipFW, float extValFW, float asySlipFW,
                                         float asyValueFW, float extSlipSL, float extValSL,
                                         float asySlipSL, float asyValueSL);
    // Engine and gearbox.
    void DiscoverAverageRpm();
    void VehicleRPMFunction();
    void FuelManager();
    void AutomaticGears();
    float VehicleTorque(WheelCollider& wheelCollider, float torqueInfluence);
    void ApplyTorque();
    // Brakes and steering.
    void StabilizeMotorBrakeForce();
    void Brakes();
    void ApplyBrakeInWheels(WheelCollider& wheelCollider, bool handBrake, float sumHandBrake,
                            float sumFootBrake);
    void AntiLockBodyForce();
    void VehicleSteeringWheel();
    float SteerAngleOptimized(float clampHorizontalInput) const;
    // Ground, grip and tyres.
    void CheckGroundedWheelsOnFixedUpdate();
    int GetDominantTerrainTextureInWorldPosition(const Vec3& worldPosition);
    /// The texture weights under a point; empty when there are none (the "none" answer).
    std::vector<float> TerrainComposition(const Vec3& worldPosition, Terrain* myTerrain);
    /// The ground match of a wheel contact against one ground entry (any record with a
    /// tag, a physics material and terrain texture indices).
    bool groundMatches(const WheelHit& hit, const std::string& groundTag,
                       const PhysicMaterialRef& material, const std::vector<int>& textureIndices);
    /// The first entry of the grip list that the contact matches; null for none.
    const GroundFrictionSubClass* matchingGround(const WheelHit& hit);
    void SetWheelCollidersFrictionFixedUpdate(WheelCollider& collider);
    void SetWheelForces(WheelCollider& wheelCollider);
    void TireSlips(WheelCollider& wheelCollider, const WheelHit& wheelHit);
    Vec2 WheelLocalVelocity(const WheelHit& hit) const;
    Vec2 LocalSurfaceForce(const WheelHit& hit) const;
    void SetGeneralSuspensionHeight();
    // Stability.
    void StabilizeVehicleRollForces();
    void StabilizeVehicleRotation();
    void StabilizeAngularRotation();
    void StabilizeAirRotation();
    void SpeedDrag();
    void ExtraGravityAndDownForce();
    void CoastingDrag();
    void DeferredDeformation();

    // Presentation (cameras, sounds, lights, particles, skid marks, damage, wheel meshes,
    // gauges): called at their places in the cycle, filled in with the presentation work.
    void SetCameras();
    void EnableCameras(int nextIndex);
    void CamerasManager();
    /// The camera command: the next camera of the list, from the last back to the first.
    void nextCamera();
    /// Shakes the current camera for an impact, as strongly as its kind takes it; nothing
    /// when the car has no cameras or `impactTremor` is 0. The collision handling calls it.
    void shakeCamerasOnImpact();
    Routine ShakeCameras(float shakeValue, bool returnStartPosition);
    /// The angle with one turn added below -360 and one taken off above 360, then clamped to
    /// [min, max].
    static float ClampAngle(float angle, float min, float max);
    void VehicleSoundsFunction();
    void EnableDisableSfx();
    void SetSoundValuesOnStart();
    // Sounds (vehicle/presentation/VehicleSounds.cpp, GroundSounds.cpp).
    AudioSource* GenerateAudioSource(const std::string& name, float minDistance, float volume,
                                     const AudioClipPtr& audioClip, bool loop, bool playNow,
                                     bool playAwake);
    Routine TimeHornSound();
    void GroundSoundsEmitter(const std::vector<Ref<WheelCollider>>& wheelColliders);
    void SkiddingSounds();
    void CheckSKidForward(float wheelRPM, float sens1, float forwardSKid, float sens3);
    bool GroundSoundsEmitterSkid(const std::vector<Ref<WheelCollider>>& wheelColliders,
                                 float slipForVolume, bool skidIsTrue);
    /// The pause screen's muting: the engine, skid, collision and wheel-knock sources are
    /// muted while `paused` (only with sound on; with it off they stay muted anyway).
    void MuteSfxWhilePaused(bool paused);
    /// The source on one of the sound objects; null when that sound is absent.
    static AudioSource* soundSource(const SceneRef& object);
    void LightsManager();
    void DisableAllLightsOnStart();
    void SetLightValuesStart();
    void UpdateWheelMeshes();
    void DisableParticles();
    void ParticlesEmitter();
    void SpeedometerAndOthers();
    void SetGaugesOnStart();
    void SetSkidMarkBuffersOnStart();
    void SetSkidMarksValues();
    void CheckGroundForSKidMarks();
    void GatherImpact(const Collision& collision);
    void DeformMesh(GameObject& meshHolder, const std::vector<Vec3>& originalMesh,
                    Transform& holderTransform, const Vec3& contactPoint,
                    const Vec3& contactVelocity);
    void RestoreDamageMeshes();
    void KeepOriginalDamageMeshes();
    /// The repairs of the presentation records made while editing.
    void ValidatePresentationRecords();

    // ---- helpers ------------------------------------------------------------------------
    bool driven() const {
        return _vehicleState == ControlState::isAI || _vehicleState == ControlState::isPlayer;
    }
    /// The four main wheels' physics wheels, in wheel order (null where missing).
    WheelCollider* mainWheel(int i) const;
    Rigidbody* body() const { return ravo_Rigidbody.get(); }
    /// The driver's five inputs made safe: non-numbers become 0, the pedal and the steering
    /// stay within -1 … 1.
    void sanitizeInputs();

    WheelClass* wheelRecord(int index);
    int wheelCount() const { return 4 + static_cast<int>(_wheels.extraWheels.size()); }

    /// The car the player is with: his own, the scene's current car, or one seen through its
    /// own cameras (a spectator's view). Its sounds and looks are always worked out.
    bool withThePlayer() const;
    /// Whether this frame's sound rules can matter: for the car the player is with always;
    /// for any other car only while the game plays sound out (a device that is not silent)
    /// or its horn is under way (the horn's timer is car state).
    bool soundsInReach();
    /// Whether anything can draw this car: for the car the player is with always; for any
    /// other car only while the game has a renderer.
    bool drawnInReach();

    /// What the frame's sound rules read of a wheel: its contact and which rolling sounds its
    /// ground takes (the rolling and the skid sounds match it against the same list). While
    /// onUpdate runs its presentation rules (nothing moves a wheel's contact between them)
    /// it is gathered once per frame on first use and shared; outside them a rule gathers
    /// afresh every time.
    struct WheelFrameView {
        const WheelCollider* wheel = nullptr;
        bool gathered = false;
        bool grounded = false;  ///< it has a contact, `hit`
        WheelHit hit;
        bool soundGroundsKnown = false;
        std::vector<unsigned char> soundGrounds;  ///< per `_groundSounds` entry: matched
    };
    /// Opens and closes the frame's sharing around onUpdate's presentation rules.
    void beginFrameViews();
    void endFrameViews() { inFrame_ = false; }
    WheelFrameView& frameView(WheelCollider& wheel);
    /// For each `_groundSounds` entry whether the wheel's contact matches it (none in the
    /// air); as many entries as the list has.
    const unsigned char* soundGroundsOf(WheelFrameView& view);

private:
    std::vector<WheelFrameView> frameViews_;
    bool inFrame_ = false;
    // withThePlayer() asked once a frame for both the sound and the drawing reach.
    bool withThePlayerKnown_ = false, withThePlayer_ = false;
    bool withThePlayerThisFrame();
    std::vector<AudioSource*> groundSources_;  ///< scratch: one ground list's sources

    // What the physics step's rules read of a wheel, gathered once per step on first use and
    // shared: its contact, its mount's pose and the grip entry its ground matches. Outside
    // the step a rule gathers afresh every time.
    struct WheelStepView {
        const WheelCollider* wheel = nullptr;
        bool gathered = false;
        bool grounded = false;
        WheelHit hit;
        Vec3 position{0.0f}, scale{1.0f};  ///< the mount's, world
        Quat rotation{1, 0, 0, 0}, inverseRotation{1, 0, 0, 0};
        Vec3 up{0.0f, 1.0f, 0.0f};  ///< the mount's up axis, world
        bool groundKnown = false;
        const GroundFrictionSubClass* ground = nullptr;
    };
    std::vector<WheelStepView> stepViews_;
    /// A new view of `wheel` at the end of `views`, with room kept for every wheel at once,
    /// so views already handed out (this frame or this step) stay where they are.
    template <class View>
    View& addWheelView(std::vector<View>& views, WheelCollider& wheel) const {
        const auto wheels = static_cast<std::size_t>(std::max(wheelCount(), 1));
        if (views.capacity() < std::max(wheels, views.size() + 1))
            views.reserve(std::max(wheels, 2 * views.size() + 1));
        View& view = views.emplace_back();
        view.wheel = &wheel;
        return view;
    }
    bool inStep_ = false;
    float stepGravityY_ = -9.81f;  ///< m/s², the world's, taken at the step's start
    Vec3 stepCarPosition_{0.0f}, stepCarScale_{1.0f};  ///< the car's pose this step
    Quat stepCarInverseRotation_{1, 0, 0, 0};
    Vec3 stepCarUp_{0.0f, 1.0f, 0.0f};
    float stepBodySpeed_ = -1.0f;  ///< m/s, for the tyre forces; -1 outside their loop
    bool stepTorqueDemandKnown_ = false;
    float stepTorqueDemand_ = 0.0f;  ///< N·m, the engine's demand before smoothing
    // Wheels on one collider share its grip entry within a step (unless the terrain's texture
    // under each wheel decides it).
    const Collider* stepGroundCollider_ = nullptr;
    const GroundFrictionSubClass* stepGround_ = nullptr;
    /// The steering-wheel object's local rotation turned to `angle` degrees about its z axis.
    static Quat volantTurnInZ(const Quat& local, float angle);
    /// The height of a world point in the car's own frame (as its transform's inverse point
    /// transform gives it).
    float carLocalHeight(const Vec3& world) const;
    void beginStepViews();
    WheelStepView& stepView(WheelCollider& wheel);
    /// Gathers the view afresh (a new one for a wheel without one, when `view` is null).
    WheelStepView& gatherStepView(WheelStepView* view, WheelCollider& wheel);
    const GroundFrictionSubClass* groundUnder(WheelStepView& view);
    float stepGravityY();

    bool checkWiringOnEnable_ = false;  ///< settings came from a file since the last check
    // A car nobody can hear or see (AI cars and ghosts in a headless run) skips its sound
    // rules, lamps, wheel meshes, particles and skid marks; its driving never. These say
    // what the game's systems allow, looked up again only when a system is added, and
    // whether the car skipped last frame, so it picks the rules up where they stand.
    std::uint64_t reachLookedUpAt_ = ~std::uint64_t{0};
    bool soundPlaysOut_ = true, somethingDraws_ = true;
    bool soundsSkipped_ = false, drawingSkipped_ = false;
    void lookUpReach();
    void handSubstepsToWheels();
    RavoSceneController* findOrCreateSceneController();
    bool allMainWheelsGrounded() const {
        return wheelFDIsGrounded && wheelFEIsGrounded && wheelTDIsGrounded && wheelTEIsGrounded;
    }
};

// The wheel lookups run several times per wheel in every physics step: inline.
inline WheelCollider* RavoVehicleController::mainWheel(int i) const {
    switch (i) {
        case 0:
            return _wheels.rightFrontWheel.wheelCollider.get();
        case 1:
            return _wheels.leftFrontWheel.wheelCollider.get();
        case 2:
            return _wheels.rightRearWheel.wheelCollider.get();
        case 3:
            return _wheels.leftRearWheel.wheelCollider.get();
        default:
            return nullptr;
    }
}

inline WheelClass* RavoVehicleController::wheelRecord(int index) {
    switch (index) {
        case 0:
            return &_wheels.rightFrontWheel;
        case 1:
            return &_wheels.leftFrontWheel;
        case 2:
            return &_wheels.rightRearWheel;
        case 3:
            return &_wheels.leftRearWheel;
        default:
            break;
    }
    const int extra = index - 4;
    if (extra < 0 || extra >= static_cast<int>(_wheels.extraWheels.size())) return nullptr;
    return &_wheels.extraWheels[static_cast<std::size_t>(extra)];
}

}  // namespace sky

#pragma once
// The objects of the car's model, by name: what the model generator writes and what the car
// prefab looks for when it wires a model into the car's settings records. A designer's
// model exported from Blender uses the same names (or the car's model file renames them,
// see assets/cars/ravo_model.json).
//
// The model's frame is the car's: +X right, +Y up, +Z forward, the origin level with the
// wheel mounts' feet (the ground is 2.5 cm below it when the car rests on its springs).
namespace sky::carmodel {

/// Where the generated model is written, below the assets folder.
inline constexpr const char* kModelFile = "models/ravo.glb";
/// The model's top node.
inline constexpr const char* kRoot = "Ravo";

/// The painted body: its material list has at least nine entries, 4 and 8 are the paint.
inline constexpr const char* kBody = "CarBody";
inline constexpr int kBodyPaintSlot = 4;
inline constexpr int kBodyPaintSlot2 = 8;
inline constexpr int kBodyMaterialCount = 9;
/// The cab's inside: floor, trims, seats and the dashboard.
inline constexpr const char* kInterior = "Interior";

/// The visible wheels, placed where the physics wheels are each frame; their axles run
/// along their X axis. Front right, front left, rear right, rear left.
inline constexpr const char* kWheelMeshes[4] = {"WheelMeshFR", "WheelMeshFL", "WheelMeshRR",
                                                "WheelMeshRL"};

/// Turns about its own Z axis, which runs along the steering column.
inline constexpr const char* kSteeringWheel = "SteeringWheel";
/// Parent of the dashboard needles; each needle turns about its own Z axis, which points
/// into the dial, pointing along its Y axis.
inline constexpr const char* kGauges = "Gauges";
inline constexpr const char* kNeedleSpeed = "NeedleSpeed";
inline constexpr const char* kNeedleRpm = "NeedleRpm";
inline constexpr const char* kNeedleFuel = "NeedleFuel";

/// Lamp glass, lit and unlit: the car shows one of each group's objects at a time.
inline constexpr const char* kMainLightsOff = "MainLightsOff";
inline constexpr const char* kMainLightsLow = "MainLightsLow";
inline constexpr const char* kMainLightsHigh = "MainLightsHigh";
inline constexpr const char* kHeadlightsOff = "HeadlightsOff";
inline constexpr const char* kHeadlightsOn = "HeadlightsOn";
inline constexpr const char* kBrakeLightsOff = "BrakeLightsOff";
inline constexpr const char* kBrakeLightsOn = "BrakeLightsOn";
inline constexpr const char* kReverseLightsOff = "ReverseLightsOff";
inline constexpr const char* kReverseLightsOn = "ReverseLightsOn";
inline constexpr const char* kBlinkerRightOff = "BlinkerRightOff";
inline constexpr const char* kBlinkerRightOn = "BlinkerRightOn";
inline constexpr const char* kBlinkerLeftOff = "BlinkerLeftOff";
inline constexpr const char* kBlinkerLeftOn = "BlinkerLeftOn";

/// Where each group's light sources sit, facing where they shine (+Z of the point).
inline constexpr const char* kLightMain[2] = {"LightMainRight", "LightMainLeft"};
inline constexpr const char* kLightHead[2] = {"LightHeadRight", "LightHeadLeft"};
inline constexpr const char* kLightBrake[2] = {"LightBrakeRight", "LightBrakeLeft"};
inline constexpr const char* kLightReverse[2] = {"LightReverseRight", "LightReverseLeft"};
inline constexpr const char* kLightBlinkerRight[2] = {"LightBlinkerRightFront",
                                                      "LightBlinkerRightRear"};
inline constexpr const char* kLightBlinkerLeft[2] = {"LightBlinkerLeftFront",
                                                     "LightBlinkerLeftRear"};

/// The tail pipe's mouth, its +Z pointing out of the pipe.
inline constexpr const char* kExhaust = "Exhaust";
/// The doors (hinged at their front edge; the driver's is on the left) and the points beside
/// them where a driver gets in and out.
inline constexpr const char* kDoorLeft = "DoorLeft";
inline constexpr const char* kDoorRight = "DoorRight";
inline constexpr const char* kDoorPositionLeft = "DoorPositionLeft";
inline constexpr const char* kDoorPositionRight = "DoorPositionRight";
/// The car's centre: its centre of mass and the object the level's volumes react to.
inline constexpr const char* kCentre = "COM";
/// Where the player's text is printed: the text reads along the anchor's +X, facing away
/// from its +Z.
inline constexpr const char* kTextDecal = "TextDecal";

}  // namespace sky::carmodel

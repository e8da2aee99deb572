#pragma once
// The car's parts other than the shell: wheels, cab, steering wheel, instruments, lamps and
// door handles. Each is built in the frame of the object that carries it.
#include "Body.h"
#include "MeshBuilder.h"

namespace cargen {

/// A road wheel: tyre with tread blocks, a five-spoke rim, brake disc. Axle along X, the
/// rim's face towards +X (a left wheel is drawn mirrored), centred on the origin.
MeshBuilder BuildWheel(float radius, float width);
/// The cab's inside in the car's frame: floor, trims, shelf, headliner, seats, console and
/// the dashboard with the binnacle over the instruments.
MeshBuilder BuildInterior(const BodyShape& body);
/// A steering wheel in its own XY plane, the column running along +Z.
MeshBuilder BuildSteeringWheel();
/// The instrument faces in the frame of the gauges' object: in its XY plane, facing -Z.
MeshBuilder BuildGaugeFaces();
/// Where the dials' centres are in that frame: speed, revs, fuel.
vec3 DialCentre(int dial);
/// A needle pointing along +Y from its pivot, in front of its dial (towards -Z).
MeshBuilder BuildNeedle(float length);
MeshBuilder BuildDoorHandle();

/// The same mesh with every sub-mesh drawn with one material (a lamp lit or unlit).
MeshBuilder WithMaterial(const MeshBuilder& m, int material);

}  // namespace cargen

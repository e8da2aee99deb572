#pragma once
// The car's materials, in the order the model file lists them. The body's sub-meshes are
// the first nine, in this order: the car's paint goes to body entries 4 and 8.
namespace cargen {

enum Mat : int {
    // The body's material list, entry by entry.
    kPlastic = 0,    ///< black plastic: wheel wells, skirts, bumper lips
    kGlass = 1,      ///< tinted windows
    kTrim = 2,       ///< gloss black: window seals, B-pillars, shut lines
    kChrome = 3,     ///< grille frame, tail pipe, handles
    kPaint = 4,      ///< the body's paint
    kGrille = 5,     ///< the grille's mesh (textured, normal mapped)
    kPlate = 6,      ///< number plates (textured)
    kUnderbody = 7,  ///< the floor pan
    kPaintRoof = 8,  ///< roof and pillars, painted with the body
    // Everything else.
    kTyre,
    kRim,
    kBrakeDisc,
    kFabric,
    kDash,
    kGaugeFace,
    kNeedle,
    kLeather,
    kLampMainOff,
    kLampMainLow,
    kLampMainHigh,
    kLampHeadOff,
    kLampHeadOn,
    kLampBrakeOff,
    kLampBrakeOn,
    kLampReverseOff,
    kLampReverseOn,
    kLampBlinkerOff,
    kLampBlinkerOn,
    kMaterialCount
};

}  // namespace cargen

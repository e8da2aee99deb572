#pragma once
// Extra information a field list may attach to a field, for the tools that edit records
// (the car-override loader, an inspector). Readers and writers of JSON ignore it.
//
//   v("maxAngle", maxAngle, Range{5, 70});
namespace sky {

/// The limits the designer may enter for a number. The simulation itself never clamps to
/// them; the editing tools do (see CarOverrides.h).
struct Range {
    double min;
    double max;
};

}  // namespace sky

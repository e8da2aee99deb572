#pragma once
// The scene "touch-ui-preview": the test course with the car standing at its start (a car
// with a manual box, a horn, two cameras and two ride heights, so most controls show) and
// the level UI prefab placed as a level places it, seen from behind the car. It is how the touch
// layout is looked at on a desktop (with --touch) at any window size.
namespace sky {

class Engine;

inline constexpr const char* kTouchUiPreviewScene = "touch-ui-preview";
inline constexpr const char* kLevelUiPrefab = "prefabs/ControlGravi.json";

/// Builds the scene; false (with the reason logged) when the UI prefab cannot be placed.
bool BuildTouchUiPreview(Engine& engine);

}  // namespace sky

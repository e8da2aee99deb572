#pragma once
// Building blocks for the game's own plain screens made in code: the stand-in scenes, the
// game-completed scene, the level's HUD and fade. Laid out in units of a 1920 x 1080 screen
// matched by height, as the level UI prefab is.
#include <string>

#include "platform/core/MathUtil.h"
#include "platform/ui/Text.h"

namespace sky {

class Button;
class Engine;
class GameObject;
class RectTransform;
class Transform;
class UiImage;

namespace flowui {

/// A root canvas; a higher `sortingOrder` draws on top and is touched first.
GameObject& canvas(Engine& engine, const std::string& name, int sortingOrder = 0);
/// An element anchored at `anchor` of its parent (fractions), placed by its middle.
RectTransform& rect(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor,
                    Vec2 position, Vec2 size);
/// A full-size element that fills its parent.
RectTransform& fill(Engine& engine, const std::string& name, Transform& parent);
/// A plain colour or, with `rounded`, a rounded panel.
UiImage& image(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor,
               Vec2 position, Vec2 size, Color color, bool rounded = true);
Text& label(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor, Vec2 position,
            Vec2 size, const std::string& text, float fontSize,
            TextAnchor align = TextAnchor::MiddleCenter, Color color = colors::white);
/// A rounded button with a white caption in a child "Text".
Button& button(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor,
               Vec2 position, Vec2 size, const std::string& caption, Color color);
/// A camera that clears to `background` and draws nothing else (screens without a world).
GameObject& backdropCamera(Engine& engine, Color background);

}  // namespace flowui
}  // namespace sky

/*
 * Builds screen elements in layers: rect and fill create an object with a RectTransform, image and
 * label put a picture or text on a rect, and button puts a Button on an image and lays a caption
 * over it. Each call makes new objects in the given engine and returns a reference, so callers can
 * go on adjusting the result or use its transform as the next parent. A canvas comes first, since
 * the element builders need a parent.
 */
#include "game/FlowUi.h"

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"
#include "scene/TouchIcon.h"

namespace sky::flowui {

GameObject& canvas(Engine& engine, const std::string& name, int sortingOrder) {
    GameObject& o = engine.createObject(name);
    o.addComponent<RectTransform>();
    auto& c = o.addComponent<Canvas>();
    c.referenceResolution = Vec2(1920.0f, 1080.0f);
    // A value of 1 scales by height alone: on a 1280 x 720 screen the factor is 720 / 1080, so 90
    // units become 60 pixels.
    c.matchWidthOrHeight = 1.0f;
    c.sortingOrder = sortingOrder;
    return o;
}

RectTransform& rect(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor,
                    Vec2 position, Vec2 size) {
    GameObject& o = engine.createObject(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    // Equal minimum and maximum anchors keep the size fixed whatever the parent's: with anchor x 1
    // and position x -100 the middle sits 100 units inside the right edge.
    rt.setLayout(anchor, anchor, Vec2(0.5f), position, size);
    return rt;
}

RectTransform& fill(Engine& engine, const std::string& name, Transform& parent) {
    GameObject& o = engine.createObject(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.stretch();
    return rt;
}

UiImage& image(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor,
               Vec2 position, Vec2 size, Color color, bool rounded) {
    RectTransform& rt = rect(engine, name, parent, anchor, position, size);
    auto& img = rt.gameObject().addComponent<UiImage>();
    img.color = color;
    if (rounded) {
        img.sprite = TouchIcon::sprite(TouchIcon::Shape::RoundedRect);
        // Sliced keeps the rounded corners their own size when the panel is stretched.
        img.type = UiImage::Type::Sliced;
    }
    return img;
}

Text& label(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor, Vec2 position,
            Vec2 size, const std::string& text, float fontSize, TextAnchor align, Color color) {
    RectTransform& rt = rect(engine, name, parent, anchor, position, size);
    auto& t = rt.gameObject().addComponent<Text>();
    t.setText(text);
    t.fontSize = fontSize;
    t.alignment = align;
    t.color = color;
    t.raycastTarget = false;
    return t;
}

Button& button(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor,
               Vec2 position, Vec2 size, const std::string& caption, Color color) {
    UiImage& img = image(engine, name, parent, anchor, position, size, color);
    auto& b = img.gameObject().addComponent<Button>();
    b.colors.highlightedColor = Color(1.1f, 1.1f, 1.1f, 1.0f);
    b.colors.pressedColor = Color(0.7f, 0.7f, 0.7f, 1.0f);
    RectTransform& text = fill(engine, "Text", img.transform());
    auto& t = text.gameObject().addComponent<Text>();
    t.setText(caption);
    t.fontSize = 44.0f;
    t.alignment = TextAnchor::MiddleCenter;
    // A long caption runs past the button's edges instead of wrapping.
    t.horizontalOverflow = HorizontalWrapMode::Overflow;
    // The caption covers the whole button, so it must let touches through to the image below.
    t.raycastTarget = false;
    return b;
}

GameObject& backdropCamera(Engine& engine, Color background) {
    GameObject& o = engine.createObject("Main Camera");
    o.setTag("MainCamera");
    auto& cam = o.addComponent<Camera>();
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = background;
    return o;
}

}  // namespace sky::flowui

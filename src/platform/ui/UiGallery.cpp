/*
 * Builds a demonstration screen in code: buttons on the left, a slider, a text field and a faded
 * panel in the middle, a paged view and a turning wheel on the right. BuildUiGallery creates the
 * objects through the helpers of a Builder, which holds the engine, two generated sprites and the
 * status line. Handlers attached along the way write to that status line, so it has to exist
 * before the first button is made. They capture Refs or pointers to components and not the
 * Builder, which is gone once the function returns.
 */
#include "platform/ui/UiGallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Outline.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"

namespace sky {
namespace {

/// A white rounded rectangle with soft edges, 64 px square, sliced 20 px in from each side.
std::shared_ptr<Texture> RoundedTexture() {
    auto t = std::make_shared<Texture>(64, 64, Color(0.0f));
    const float radius = 18.0f;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // (cx, cy) is the point nearest to the pixel centre inside the inner square from 18 to
            // 46, and alpha falls with the distance from it. Pixel (0, 32) has its centre 17.5
            // away and gets alpha 0.5, pixel (1, 32) is 16.5 away and clamps to 1, and the corner
            // pixel (0, 0) is about 24.7 away and gets 0, which rounds the corner.
            const float cx = std::clamp(static_cast<float>(x) + 0.5f, radius, 64.0f - radius);
            const float cy = std::clamp(static_cast<float>(y) + 0.5f, radius, 64.0f - radius);
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            t->setPixel(x, y, Color(1.0f, 1.0f, 1.0f, Clamp01(radius - d)));
        }
    t->apply();
    return t;
}

/// A ring with four spokes: the steering wheel.
std::shared_ptr<Texture> WheelTexture() {
    const int n = 128;
    auto t = std::make_shared<Texture>(n, n, Color(0.0f));
    const float c = n * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - c,
                        dy = static_cast<float>(y) + 0.5f - c;
            const float r = std::hypot(dx, dy);
            // Solid while r is within 5 pixels of 54, then fading to 0 at 6 pixels, so the rim
            // spans radii 48 to 60 and stays 4 pixels inside the texture's edge.
            float a = Clamp01(6.0f - std::fabs(r - 54.0f));                             // rim
            // Two crossing bars 8 pixels wide make the four spokes. They stop at radius 52, inside
            // the solid part of the rim, so no gap shows between spoke and rim.
            if (r < 52.0f && (std::fabs(dx) < 4.0f || std::fabs(dy) < 4.0f)) a = 1.0f;  // spokes
            if (r < 14.0f) a = 1.0f;                                                    // hub
            t->setPixel(x, y, Color(1.0f, 1.0f, 1.0f, a));
        }
    t->apply();
    return t;
}

/// Writes the last event into the status line, if it is still there.
void Report(const Ref<Text>& status, const std::string& what) {
    if (Text* t = status.get()) t->setText("Last event: " + what);
}

// Helpers that create an object under a parent and give it the layout and component settings this
// screen shares. The fields are filled by position in BuildUiGallery, so their order matters;
// status starts out null and is set once its label exists.
struct Builder {
    Engine& engine;
    Sprite rounded;
    Sprite wheel;
    Ref<Text> status;

    // Passing one point as both anchors gives a rectangle of fixed size. Elements that should
    // follow their parent's size call stretch instead.
    RectTransform& rect(const std::string& name, Transform& parent, Vec2 anchor, Vec2 position,
                        Vec2 size, Vec2 pivot = Vec2(0.5f)) {
        GameObject& o = engine.createObject(name, &parent);
        auto& rt = o.addComponent<RectTransform>();
        rt.setLayout(anchor, anchor, pivot, position, size);
        return rt;
    }
    // With sliced set to false the image gets no sprite here: the backdrop stays plain, and the
    // wheel is given its own sprite by the caller.
    UiImage& image(const std::string& name, Transform& parent, Vec2 anchor, Vec2 position,
                   Vec2 size, Color color, bool sliced = true) {
        RectTransform& rt = rect(name, parent, anchor, position, size);
        auto& img = rt.gameObject().addComponent<UiImage>();
        img.color = color;
        if (sliced) {
            img.sprite = rounded;
            img.type = UiImage::Type::Sliced;
        }
        return img;
    }
    // Fills the parent except for a margin of 8 units. It is no raycast target, so that a press on
    // a caption goes to the graphic behind it, such as the button's image.
    Text& text(const std::string& name, Transform& parent, const std::string& content, float size,
               Color color, TextAnchor align = TextAnchor::MiddleCenter) {
        GameObject& o = engine.createObject(name, &parent);
        o.addComponent<RectTransform>().stretch(Vec2(8.0f), Vec2(8.0f));
        auto& t = o.addComponent<Text>();
        t.setText(content);
        t.fontSize = size;
        t.color = color;
        t.alignment = align;
        t.raycastTarget = false;
        return t;
    }
    // Unlike text, this places the text by its own anchor, position and size, and leaves the
    // colour at its default for the caller to change.
    Text& label(const std::string& name, Transform& parent, Vec2 anchor, Vec2 position, Vec2 size,
                const std::string& content, float fontSize, TextAnchor align) {
        RectTransform& rt = rect(name, parent, anchor, position, size);
        auto& t = rt.gameObject().addComponent<Text>();
        t.setText(content);
        t.fontSize = fontSize;
        t.alignment = align;
        t.raycastTarget = false;
        return t;
    }
    Button& button(const std::string& name, Transform& parent, Vec2 anchor, Vec2 position,
                   const std::string& caption, Color color) {
        UiImage& img = image(name, parent, anchor, position, Vec2(320.0f, 90.0f), color);
        auto& b = img.gameObject().addComponent<Button>();
        b.colors.highlightedColor = Color(1.1f, 1.1f, 1.1f, 1.0f);
        b.colors.pressedColor = Color(0.7f, 0.7f, 0.7f, 1.0f);
        b.colors.disabledColor = Color(0.45f, 0.45f, 0.45f, 0.6f);
        text("Text", img.transform(), caption, 40.0f, colors::white);
        // Both captures are copies: name may refer to a caller's temporary, and status is taken as
        // it stands at this moment. A button made before the status label would keep a null Ref,
        // and its clicks would report nothing.
        b.onClick.addListener([s = status, name] { Report(s, "clicked " + name); });
        return b;
    }
};

}  // namespace

// Returns false before creating any object when the engine has no UiSystem. After that check the
// build scope stays open until the function returns, so all objects of the screen are created
// within it.
bool BuildUiGallery(Engine& engine) {
    if (!engine.system<UiSystem>()) {
        Log::error("ui-gallery: the engine has no UI system");
        return false;
    }
    Engine::BuildScope scope(engine);
    // The border of 20 pixels is wider than the corner radius of 18, so the curves lie wholly
    // inside the corner slices and keep their shape when an image is stretched.
    Builder b{engine, Sprite::fromTexture(RoundedTexture(), Vec4(20.0f)),
              Sprite::fromTexture(WheelTexture()), nullptr};

    GameObject& canvasObject = engine.createObject("Canvas");
    canvasObject.addComponent<Canvas>();
    Transform& root = canvasObject.transform();

    // The zero size is only a placeholder: the stretch call below replaces the layout so that the
    // backdrop fills the canvas.
    UiImage& backdrop = b.image("Backdrop", root, Vec2(0.5f), Vec2(0.0f), Vec2(0.0f),
                                Color(0.10f, 0.13f, 0.20f, 1.0f), false);
    backdrop.rectTransform().stretch();
    backdrop.raycastTarget = false;

    Text& title =
        b.label("Title", root, Vec2(0.5f, 1.0f), Vec2(0.0f, -70.0f), Vec2(1400.0f, 100.0f),
                "Skyway UI gallery", 72.0f, TextAnchor::MiddleCenter);
    title.color = Color(1.0f, 0.85f, 0.3f, 1.0f);
    auto& titleOutline = title.gameObject().addComponent<Outline>();
    titleOutline.effectColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    titleOutline.effectDistance = Vec2(3.0f, -3.0f);

    b.status.reset(&b.label("Status", root, Vec2(0.5f, 0.0f), Vec2(0.0f, 50.0f),
                            Vec2(1800.0f, 60.0f), "Last event: none", 36.0f,
                            TextAnchor::MiddleCenter));
    b.status->color = Color(0.8f, 0.9f, 1.0f, 1.0f);

    // ---- left: buttons ---------------------------------------------------------------
    RectTransform& left =
        b.rect("Buttons", root, Vec2(0.0f, 0.5f), Vec2(260.0f, 40.0f), Vec2(400.0f, 700.0f));
    // The first four buttons hang from the panel's top edge in steps of 120 units, which at a
    // height of 90 leaves gaps of 30.
    b.button("Play", left.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -60.0f), "Play",
             Color(0.20f, 0.65f, 0.30f, 1.0f));
    b.button("Settings", left.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -180.0f), "Settings",
             Color(0.20f, 0.45f, 0.85f, 1.0f));
    Button& locked = b.button("Locked", left.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -300.0f),
                              "Locked", Color(0.85f, 0.30f, 0.25f, 1.0f));
    locked.setInteractable(false);
    Button& outlined = b.button("Outlined", left.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -420.0f),
                                "Outlined", Color(0.95f, 0.75f, 0.20f, 1.0f));
    // The outline goes on the caption's object because UiBatcher applies effects only to graphics
    // of the same object; on the button itself it would affect the image and not the letters. The
    // search result is used without a null test, as Builder::button adds a Text child every time.
    auto& outline = outlined.gameObject()
                        .getComponentInChildren<Text>(true)
                        ->gameObject()
                        .addComponent<Outline>();
    outline.effectColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    outline.effectDistance = Vec2(2.0f, -2.0f);

    // A button that floats up and down for as long as it is shown.
    Button& floating = b.button("Floating", left.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -560.0f),
                                "Floating", Color(0.60f, 0.35f, 0.85f, 1.0f));
    auto& animator = floating.gameObject().addComponent<Animator>();
    // The first and last keys hold the same scale, so the motion can start over without a jump: 1
    // at 0, 1.08 at 0.6 and 1 again at 1.2.
    AnimatorState& bob = animator.addState("FloatingBtn", true);
    bob.addTrack(AnimatedProperty::LocalScale, {}, AnimationEase::EaseInOut)
        .key(0.0f, Vec4(1.0f))
        .key(0.6f, Vec4(1.08f, 1.08f, 1.0f, 0.0f))
        .key(1.2f, Vec4(1.0f));
    // This state also ends at scale 1, where FloatingBtn begins, so the change back is smooth.
    AnimatorState& zoom = animator.addState("ZoomOutLevels");
    zoom.addTrack(AnimatedProperty::LocalScale, {}, AnimationEase::EaseIn)
        .key(0.0f, Vec4(1.0f))
        .key(0.4f, Vec4(1.6f, 1.6f, 1.0f, 0.0f))
        .key(0.6f, Vec4(1.0f));
    animator.defaultState = "FloatingBtn";
    Animator* anim = &animator;
    floating.onClick.addListener([anim] { anim->play("ZoomOutLevels"); });
    // At the end of the zoom the button goes back to floating.
    animator.onStateEnd.addListener([anim](const std::string& s) {
        // Without the name test, the end of any other state would restart the floating as well.
        if (s == "ZoomOutLevels") anim->play("FloatingBtn");
    });

    // ---- middle: slider, text field, faded panel ---------------------------------------
    RectTransform& mid =
        b.rect("Controls", root, Vec2(0.5f), Vec2(-80.0f, 40.0f), Vec2(640.0f, 700.0f));
    Text& volumeLabel =
        b.label("VolumeLabel", mid.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -40.0f),
                Vec2(600.0f, 50.0f), "Volume 0.50", 36.0f, TextAnchor::MiddleLeft);
    // The track's image carries the Slider, while the fill and the handle each sit in a child area
    // of their own, so that their margins can differ.
    UiImage& track = b.image("Slider", mid.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -110.0f),
                             Vec2(600.0f, 36.0f), Color(0.25f, 0.28f, 0.35f, 1.0f));
    GameObject& fillArea = engine.createObject("Fill Area", &track.transform());
    fillArea.addComponent<RectTransform>().stretch(Vec2(6.0f), Vec2(6.0f));
    UiImage& fill = b.image("Fill", fillArea.transform(), Vec2(0.0f), Vec2(0.0f), Vec2(0.0f),
                            Color(0.3f, 0.8f, 1.0f, 1.0f));
    fill.raycastTarget = false;
    GameObject& slideArea = engine.createObject("Handle Slide Area", &track.transform());
    // The area is 18 units shorter than the track at each end. A handle 44 wide centred on its end
    // therefore passes the track's end by only 22 - 18 = 4.
    slideArea.addComponent<RectTransform>().stretch(Vec2(18.0f, 0.0f), Vec2(18.0f, 0.0f));
    UiImage& handle = b.image("Handle", slideArea.transform(), Vec2(0.0f, 0.5f), Vec2(0.0f),
                              Vec2(44.0f, 60.0f), colors::white);
    auto& slider = track.gameObject().addComponent<Slider>();
    slider.fillRect.reset(&fill.rectTransform());
    slider.handleRect.reset(&handle.rectTransform());
    slider.targetGraphic.reset(&handle);
    // The label above was created with the text 0.50, and no listener is attached yet to correct
    // it, so the two values have to be changed together.
    slider.setValueWithoutNotify(0.5f);
    // The fill stretches between its anchors; only the anchors follow the value.
    fill.rectTransform().setLayout(Vec2(0.0f), Vec2(0.5f, 1.0f), Vec2(0.5f), Vec2(0.0f),
                                   Vec2(0.0f));
    // Holding a Ref lets the handler notice that the label is gone: get then returns null and the
    // update is skipped.
    Ref<Text> volume(&volumeLabel);
    slider.onValueChanged.addListener([volume](float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Volume %.2f", static_cast<double>(v));
        if (Text* t = volume.get()) t->setText(buf);
    });
    // A local copy for the lambdas to capture; capturing b instead would leave them with a
    // reference to a Builder that ends with this function.
    const Ref<Text> status = b.status;
    // The status line is written when the drag ends, while the volume label follows each change of
    // value.
    slider.onDragEnded.addListener([status](float v) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "slider let go at %.2f", static_cast<double>(v));
        Report(status, buf);
    });

    b.label("NameLabel", mid.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -200.0f),
            Vec2(600.0f, 50.0f), "Plate text (8 characters)", 36.0f, TextAnchor::MiddleLeft);
    UiImage& box = b.image("PlateField", mid.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -270.0f),
                           Vec2(600.0f, 80.0f), colors::white);
    Text& typed = b.text("Text", box.transform(), "", 40.0f, Color(0.1f, 0.1f, 0.1f, 1.0f),
                         TextAnchor::MiddleLeft);
    // Replaces the margin of 8 that Builder::text gave with 20 at the sides. The placeholder gets
    // the same margins, so typed text starts where the hint stood.
    typed.rectTransform().stretch(Vec2(20.0f, 8.0f), Vec2(20.0f, 8.0f));
    Text& hint = b.text("Placeholder", box.transform(), "Tap to type...", 40.0f,
                        Color(0.5f, 0.5f, 0.5f, 1.0f), TextAnchor::MiddleLeft);
    hint.rectTransform().stretch(Vec2(20.0f, 8.0f), Vec2(20.0f, 8.0f));
    auto& field = box.gameObject().addComponent<InputField>();
    field.textComponent.reset(&typed);
    field.placeholder.reset(&hint);
    field.characterLimit = 8;
    // The literal is split after \x9F because a hex escape takes in every hex digit that follows
    // it: written in one piece, the letter e would be read as part of the escape.
    field.setTextWithoutNotify(
        "Gr\xC3\xB6\xC3\x9F"
        "e 42");  // eight characters in ten bytes: full
    field.onEndEdit.addListener(
        [status](const std::string& s) { Report(status, "plate text \"" + s + "\""); });

    // A panel at half strength that takes no touches: its button cannot be pressed, and a
    // tap on it reaches the backdrop.
    UiImage& faded = b.image("FadedPanel", mid.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -500.0f),
                             Vec2(600.0f, 240.0f), Color(0.9f, 0.9f, 0.95f, 1.0f));
    // The group acts on everything below it, so the panel, its label and its button all have their
    // alpha multiplied by 0.45 when UiBatcher draws them.
    auto& group = faded.gameObject().addComponent<CanvasGroup>();
    group.alpha = 0.45f;
    group.blocksRaycasts = false;
    b.label("FadedLabel", faded.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -45.0f),
            Vec2(560.0f, 50.0f), "Panel group: alpha 0.45, no touches", 30.0f,
            TextAnchor::MiddleCenter)
        .color = Color(0.1f, 0.1f, 0.1f, 1.0f);
    b.button("Unreachable", faded.transform(), Vec2(0.5f), Vec2(0.0f, -30.0f), "Unreachable",
             Color(0.20f, 0.45f, 0.85f, 1.0f));

    // ---- right: paged scroll view and wheel --------------------------------------------
    RectTransform& right =
        b.rect("Right", root, Vec2(1.0f, 0.5f), Vec2(-400.0f, 40.0f), Vec2(620.0f, 700.0f));
    UiImage& viewport = b.image("Levels", right.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -150.0f),
                                Vec2(560.0f, 260.0f), Color(0.05f, 0.06f, 0.10f, 1.0f));
    // The mask sits on the viewport itself, so pages are cut at its 560 by 260 rectangle wherever
    // they are scrolled to.
    viewport.gameObject().addComponent<RectMask>();
    GameObject& content = engine.createObject("Content", &viewport.transform());
    content.addComponent<RectTransform>().stretch();
    const Color pageColors[] = {{0.90f, 0.35f, 0.30f, 1.0f},
                                {0.95f, 0.65f, 0.20f, 1.0f},
                                {0.35f, 0.75f, 0.35f, 1.0f},
                                {0.25f, 0.55f, 0.90f, 1.0f},
                                {0.60f, 0.40f, 0.85f, 1.0f}};
    // The count 5 is repeated in pageColors and in the "of 5" captions below, so all of them have
    // to change together; a larger count alone would read past the array. Each page is created at
    // the same position, so their spacing is not set here.
    for (int i = 0; i < 5; ++i) {
        UiImage& page = b.image("Level" + std::to_string(i + 1), content.transform(), Vec2(0.5f),
                                Vec2(0.0f), Vec2(440.0f, 200.0f), pageColors[i]);
        Text& t = b.text("Text", page.transform(), "Level " + std::to_string(i + 1), 64.0f,
                         colors::white);
        auto& o = t.gameObject().addComponent<Outline>();
        o.effectDistance = Vec2(2.0f, -2.0f);
    }
    auto& pages = viewport.gameObject().addComponent<PagedScrollView>();
    pages.content.reset(content.getComponent<RectTransform>());
    // Pages count from 0, so 1 is the second page and agrees with the label's first text, "Page 2
    // of 5". The handler adds 1 for the same reason.
    pages.StartingScreen = 1;
    Text& pageLabel =
        b.label("PageLabel", right.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -310.0f),
                Vec2(560.0f, 50.0f), "Page 2 of 5 - drag to turn", 32.0f, TextAnchor::MiddleCenter);
    Ref<Text> pageText(&pageLabel);
    pages.onPageChanged.addListener([pageText, status](int p) {
        if (Text* t = pageText.get())
            t->setText("Page " + std::to_string(p + 1) + " of 5 - drag to turn");
        Report(status, "page " + std::to_string(p + 1));
    });

    UiImage& wheelImage = b.image("Wheel", right.transform(), Vec2(0.5f, 0.0f), Vec2(0.0f, 170.0f),
                                  Vec2(260.0f, 260.0f), Color(0.85f, 0.85f, 0.9f, 1.0f), false);
    wheelImage.sprite = b.wheel;
    auto& trigger = wheelImage.gameObject().addComponent<EventTrigger>();
    RectTransform* wheelRect = &wheelImage.rectTransform();
    // Each drag event adds a small turn to the present angle, so the wheel follows the pointer
    // from wherever it was gripped and does not jump to point at it.
    trigger.add(EventTriggerType::Drag)
        .addListener([wheelRect = Ref<RectTransform>(wheelRect)](PointerEventData& e) {
            // Turn the wheel by the angle the pointer swept around its centre.
            if (!wheelRect) return;
            const Vec2 c = wheelRect->localToScreenPoint(Vec2(0.0f));
            // a runs from the centre to where the pointer was before this event, p to where it is
            // now.
            const Vec2 a = e.position - e.delta - c, p = e.position - c;
            // Within one pixel of the centre the direction is too unsteady to use, and at the
            // centre itself there is none.
            if (glm::length(a) < 1.0f || glm::length(p) < 1.0f) return;
            // Cross and dot product together give the signed angle from a to p, with no jump where
            // a single direction would wrap from 180 to -180 degrees. From a = (10, 0) to p = (0,
            // 10) the cross product is 100 and the dot product 0, so the turn is +90 degrees.
            const float turn = std::atan2(a.x * p.y - a.y * p.x, glm::dot(a, p));
            Vec3 euler = wheelRect->transform().localEulerAngles();
            euler.z += glm::degrees(turn);
            wheelRect->transform().setLocalEulerAngles(euler);
        });
    trigger.add(EventTriggerType::PointerUp)
        .addListener([status, wheelRect = Ref<RectTransform>(wheelRect)](PointerEventData&) {
            if (!wheelRect) return;
            char buf[48];
            // Reports the wheel's resulting local angle, not how far this drag turned it.
            std::snprintf(buf, sizeof buf, "wheel let go at %.0f degrees",
                          static_cast<double>(wheelRect->transform().localEulerAngles().z));
            Report(status, buf);
        });
    return true;
}

}  // namespace sky

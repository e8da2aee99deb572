/*
 * Switches between steering by buttons and by tilt, and draws the pictures for both choices when
 * the scene gives none. A click goes through the WSound methods to SetTouchControl or
 * SetTiltControl, which store the mode and then call show to bring the pictures, the level's
 * controls or the menu's slider in line. The drawing helpers return a coverage from 0 to 1 for a
 * pixel, and over blends a sign colour onto the picture by that coverage.
 */
#include "customisation/ControlSettings.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "game/ButtonSound.h"
#include "game/StoredPrefs.h"
#include "platform/core/Engine.h"
#include "platform/core/PrefsStore.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "scene/RavoSceneController.h"

namespace sky {

int ControlSettings::GetControl(const Engine& engine) {
    const PrefsStore* prefs = engine.prefs();
    return prefs ? prefs->getInt(control, CTRL_TOUCH) : CTRL_TOUCH;
}

namespace {

void setControl(Engine& engine, int mode) {
    // A missing value reads as CTRL_TOUCH, so choosing touch on a fresh store writes nothing.
    if (ControlSettings::GetControl(engine) != mode)
        StoredPrefs::setInt(engine, ControlSettings::control, mode);
}

// ---- the pictures of the two choices --------------------------------------------------

constexpr int kPictureSize = 128;

/// A picture whose colour at each pixel (x, y from the middle, y up) comes from `paint`.
Sprite picture(const std::function<Color(float, float)>& paint) {
    auto t = std::make_shared<Texture>(kPictureSize, kPictureSize, Color(1.0f, 1.0f, 1.0f, 0.0f));
    // Half the size is the origin and pixels are sampled at their centres, so x runs from -63.5 to
    // 63.5.
    const float c = kPictureSize * 0.5f;
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x)
            t->setPixel(x, y,
                        paint(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c));
    t->apply();
    return Sprite::fromTexture(t);
}

float disc(float x, float y, float cx, float cy, float r) {
    // The edge fades over one pixel: coverage is 1 half a pixel inside the radius, 0.5 on it and 0
    // half a pixel outside.
    return Clamp01(r - std::hypot(x - cx, y - cy) + 0.5f);
}

/// A rounded box of half sizes (hx, hy) and corner radius r, rotated by `angle` radians.
float box(float x, float y, float hx, float hy, float r, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // Turns the point by the opposite angle into the box's own frame, where the sides are parallel
    // to the axes.
    const float lx = c * x + s * y, ly = -s * x + c * y;
    const float qx = std::max(std::fabs(lx) - (hx - r), 0.0f);
    const float qy = std::max(std::fabs(ly) - (hy - r), 0.0f);
    // Distance to the box shrunk by r, negative inside it; comparing it with r rounds the corners.
    // With hx = 40 and r = 6, a point at lx = 40, ly = 0 gives 6, which is the edge, so coverage
    // is 0.5.
    const float outside =
        std::hypot(qx, qy) +
        std::min(std::max(std::fabs(lx) - (hx - r), std::fabs(ly) - (hy - r)), 0.0f);
    return Clamp01(r - outside + 0.5f);
}

/// A triangle pointing along +x or -x (dir) with its tip at (tipX, cy).
float arrow(float x, float y, float tipX, float cy, float length, float dir) {
    const float along = (tipX - x) * dir;  // 0 at the tip, length at the back
    if (along < -0.5f || along > length + 0.5f) return 0.0f;
    // The triangle widens by 0.6 to each side per pixel from the tip, so one of length 20 is 24
    // high at its back.
    const float half = along * 0.6f;
    return Clamp01(
        std::min({half - std::fabs(y - cy) + 0.5f, along + 0.5f, length - along + 0.5f}));
}

Color over(Color base, Color top, float a) {
    const float outA = a * top.a + base.a * (1.0f - a * top.a);
    // Nothing visible in either layer; returning here also avoids dividing by zero below.
    if (outA <= 0.0f) return Color(1.0f, 1.0f, 1.0f, 0.0f);
    // The colours are weighted by alpha and divided by the resulting alpha, so a half-covered
    // white pixel over an empty base stays white with alpha 0.5 instead of darkening.
    const Vec3 rgb = (Vec3(top) * a * top.a + Vec3(base) * base.a * (1.0f - a * top.a)) / outA;
    return Color(rgb, outA);
}

/// Selected: a bright disc behind a white sign. Plain: the sign in grey on a faint disc.
Color backing(float x, float y, bool selected) {
    const float d = disc(x, y, 0.0f, 0.0f, 62.0f);
    return selected ? Color(0.2f, 0.72f, 0.35f, d) : Color(0.3f, 0.33f, 0.4f, d * 0.6f);
}

Color signColor(bool selected) {
    return selected ? Color(1.0f, 1.0f, 1.0f, 1.0f) : Color(0.75f, 0.77f, 0.8f, 1.0f);
}

Sprite touchPicture(bool selected) {
    return picture([selected](float x, float y) {
        Color c = backing(x, y, selected);
        // Two steering buttons, left and right, each an arrow on a ring.
        for (float side : {-1.0f, 1.0f}) {
            const float cx = side * 26.0f;
            // A line centred on radius 21: full within 2 pixels of it and gone at 3, so the ring
            // spans radii 18 to 24.
            const float ring = Clamp01(3.0f - std::fabs(std::hypot(x - cx, y) - 21.0f));
            c = over(c, signColor(selected), ring);
            // The tip lies 11 beyond the ring's centre, at 37 or -37, and the back at 17 or -17,
            // so the arrow fits inside the ring.
            c = over(c, signColor(selected), arrow(x, y, cx + side * 11.0f, 0.0f, 20.0f, side));
        }
        return c;
    });
}

Sprite tiltPicture(bool selected) {
    return picture([selected](float x, float y) {
        Color c = backing(x, y, selected);
        // A phone held sideways, tipped to the right, with a curved arrow above it.
        const float angle = -0.35f;
        // Adding 8 to y moves the phone's centre down to y = -8, which leaves room for the arrow
        // above.
        const float body = box(x, y + 8.0f, 40.0f, 22.0f, 6.0f, angle);
        const float screen = box(x, y + 8.0f, 31.0f, 15.0f, 3.0f, angle);
        c = over(c, signColor(selected), body);
        // The screen is filled with the backing's colour at 85 percent, so it looks like an
        // opening in the phone's body.
        c = over(c, backing(x, y, selected), screen * 0.85f);
        const float r = std::hypot(x, y + 8.0f);
        // A piece of a circle of radius 44 around the phone's centre, cut off at x = 22; the
        // arrowhead starts at x = 20 and covers that end.
        const float arc =
            (y > 28.0f && x > -30.0f && x < 22.0f) ? Clamp01(3.0f - std::fabs(r - 44.0f)) : 0.0f;
        c = over(c, signColor(selected), arc);
        c = over(c, signColor(selected), arrow(x, y, 34.0f, 26.0f, 14.0f, 1.0f));
        return c;
    });
}

}  // namespace

const ControlSettings::Pictures& ControlSettings::defaultPictures() {
    // Drawn on the first call and kept for later ones. The order must match the members of
    // Pictures.
    static const Pictures p{touchPicture(false), touchPicture(true), tiltPicture(false),
                            tiltPicture(true)};
    return p;
}

void ControlSettings::SetTouchControl(Engine& engine) {
    setControl(engine, CTRL_TOUCH);
}

void ControlSettings::SetTiltControl(Engine& engine) {
    setControl(engine, CTRL_TILT);
}

void ControlSettings::onStart() {
    const Pictures& drawn = defaultPictures();
    // The gaps are filled before the mode is applied below, because show copies these sprites into
    // the images.
    if (!touchSprite.valid()) touchSprite = drawn.touch;
    if (!touchSelectedSprite.valid()) touchSelectedSprite = drawn.touchSelected;
    if (!tiltSprite.valid()) tiltSprite = drawn.tilt;
    if (!tiltSelectedSprite.valid()) tiltSelectedSprite = drawn.tiltSelected;
    if (Button* b = btnTouchControl.get())
        b->onClick.addListener([this] { SetTouchControlWSound(); });
    if (Button* b = btnTiltControl.get())
        b->onClick.addListener([this] { SetTiltControlWSound(); });
    // Applies the stored mode without the click sound. Any stored value other than CTRL_TOUCH
    // counts as tilt and is then stored as CTRL_TILT.
    if (GetControl(engine()) == CTRL_TOUCH)
        SetTouchControl();
    else
        SetTiltControl();
}

void ControlSettings::show(bool tilt) {
    if (UiImage* i = touchImage.get()) i->sprite = tilt ? touchSprite : touchSelectedSprite;
    if (UiImage* i = tiltImage.get()) i->sprite = tilt ? tiltSelectedSprite : tiltSprite;
    if (RavoSceneController* c = sceneController.get()) {
        // The two flags are opposites: tilt hides the steering buttons and shows the sensitivity
        // slider, touch does the reverse.
        c->HideLeftRightButton(tilt);
        c->HideTiltSensitivityUI(!tilt);
    }
    if (isMainMenu) EnableSlider(tilt);
}

void ControlSettings::SetTouchControl() {
    SetTouchControl(engine());
    show(false);
}

void ControlSettings::SetTiltControl() {
    SetTiltControl(engine());
    show(true);
}

void ControlSettings::clickSound() {
    RavoSceneController* c = sceneController.get();
    if (!c) return;
    if (ButtonSound* s = c->btnSound.get()) s->PlaySoundIfEnabled();
}

void ControlSettings::SetTouchControlWSound() {
    clickSound();
    SetTouchControl();
}

void ControlSettings::SetTiltControlWSound() {
    clickSound();
    SetTiltControl();
}

void ControlSettings::EnableSlider(bool enable) {
    if (Slider* s = slider.get()) s->setInteractable(enable);
    const Color tint(1.0f, 1.0f, 1.0f, enable ? 1.0f : 0.5f);
    if (Text* t = text.get()) t->color = tint;
    if (UiImage* f = sliderFill.get()) f->color = tint;
}

}  // namespace sky

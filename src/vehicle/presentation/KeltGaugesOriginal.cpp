/*
 * Turns the gauge values written into this object into needle angles, texts and warning images.
 * Start-up looks the pieces up by path and records each needle's rest angles; every later turn is
 * added to those, so it has to run before the first update. A switched-off gauge hides its
 * background and leaves the update at once. Otherwise the update first forces the incoming values
 * into range, then refreshes the texts on a timer and the needles and warnings on each pass.
 */
#include "vehicle/presentation/KeltGaugesOriginal.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace sky {
namespace {

template <class T>
T* piece(Transform& root, const char* path) {
    Transform* t = root.find(path);
    return t ? t->gameObject().getComponent<T>() : nullptr;
}

GameObject* object(Transform& root, const char* path) {
    Transform* t = root.find(path);
    return t ? &t->gameObject() : nullptr;
}

// Writes only when the string differs, so a steady reading does not touch the text piece again.
void setText(const Ref<Text>& t, const std::string& s) {
    if (t && t->text() != s) t->setText(s);
}

template <class C>
void setShown(const Ref<C>& c, bool shown) {
    if (c && c->enabled() != shown) c->setEnabled(shown);
}

// The turn is added to the recorded rest angle, not to the current one, so repeated calls do not
// build up. With a rest Z of 100 and a turn of -135 the needle stands at -35 however often this
// runs.
void turnZ(const Ref<GameObject>& needle, const Vec3& start, float degrees) {
    if (GameObject* o = needle.get())
        o->transform().setLocalEulerAngles(Vec3(start.x, start.y, start.z + degrees));
}

}  // namespace

void KeltGaugesOriginal::onStart() {
    Transform& root = transform();
    background.reset(object(root, "background"));
    backgroundRect.reset(piece<RectTransform>(root, "background"));
    speedPointer.reset(object(root, "background/speed/pointer"));
    rpmPointer.reset(object(root, "background/rpm/pointer"));
    fuelPointer.reset(object(root, "background/fuel/pointer"));
    kmhText.reset(piece<Text>(root, "background/kmhText"));
    mphText.reset(piece<Text>(root, "background/speed/mphText"));
    rpmText.reset(piece<Text>(root, "background/rpmText"));
    gearText.reset(piece<Text>(root, "background/rpm/gearText"));
    damageText.reset(piece<Text>(root, "background/damageText"));
    autoGearsText.reset(piece<Text>(root, "background/rpm/autoGearsText"));
    handBrakeUI.reset(piece<UiImage>(root, "background/handBrake"));
    engineUI.reset(piece<UiImage>(root, "background/engine"));
    // A missing needle gets zero rest angles, which go unused because turnZ skips it.
    auto rest = [](const Ref<GameObject>& o) {
        return o ? o->transform().localEulerAngles() : Vec3(0.0f);
    };
    startEulerAnglesSpeedPointer = rest(speedPointer);
    startEulerAnglesRpmPointer = rest(rpmPointer);
    startEulerAnglesFuelPointer = rest(fuelPointer);
}

void KeltGaugesOriginal::onUpdate() {
    GameObject* bg = background.get();
    if (!enabledGauge) {
        if (bg && bg->activeSelf()) bg->setActive(false);
        return;
    }
    if (bg && !bg->activeSelf()) bg->setActive(true);

    // The finite test comes before the clamp so that a NaN scale becomes 1 instead of reaching the
    // transform. The corrected value is stored back in the field.
    uiScaler = Clamp(std::isfinite(uiScaler) ? uiScaler : 1.0f, 0.5f, 1.5f);
    if (!std::isfinite(uiOffset)) uiOffset = 0.0f;
    if (bg && bg->transform().localScale().x != uiScaler)
        bg->transform().setLocalScale(Vec3(uiScaler, uiScaler, 1.0f));
    if (backgroundRect) {
        // Both anchors are the same point, on the parent's bottom edge: an offset of 0 puts it in
        // the middle, 0.25 at three quarters of the width. The height follows the scale, 80 at
        // scale 1 and 120 at 1.5.
        const Vec2 anchor(uiOffset + 0.5f, 0.0f);
        backgroundRect->setAnchors(anchor, anchor);
        backgroundRect->setAnchoredPosition(Vec2(0.0f, uiScaler * 80.0f));
    }

    vehicleKmh = Clamp(vehicleKmh, 0, 420);
    vehicleCurrentRpm = Clamp(vehicleCurrentRpm, 0, 9000);
    vehicleCurrentGear = Clamp(vehicleCurrentGear, -1, 12);
    // A fraction that is not finite counts as 0, which leaves its needle at rest.
    auto fraction = [](float& f) { f = std::isfinite(f) ? Clamp01(f) : 0.0f; };
    fraction(vehiclePercentkmh);
    fraction(vehiclePercentrpm);
    fraction(vehiclePercentDamage);
    fraction(vehiclePercentFuel);

    timer += engine().time().deltaTime;
    // The remainder is dropped on reset: with frames of 0.03 s the texts refresh on the fourth, at
    // 0.12 s, and counting restarts from 0.
    if (timer > 0.1f) {
        timer = 0.0f;
        setText(kmhText, std::to_string(vehicleKmh) + " km/h");
        // The cast cuts the decimals off: 100 km/h gives 62.1371 and shows 62.
        setText(mphText,
                std::to_string(static_cast<int>(static_cast<float>(vehicleKmh) * 0.621371f)));
        setText(rpmText, std::to_string(vehicleCurrentRpm) + " rpm");
        setText(gearText, vehicleCurrentGear < 0 ? std::string("R")
                                                 : "D" + std::to_string(vehicleCurrentGear));
        if (enableDamageText)
            setText(
                damageText,
                "Damage: " + std::to_string(static_cast<int>(vehiclePercentDamage * 100.0f)) + "%");
        // The damage read-out follows its switch both ways, so switching it back on shows it
        // again.
        setShown(damageText, enableDamageText);
        setShown(autoGearsText, autoGears);
    }
    setShown(handBrakeUI, handBrakeTrue);
    setShown(engineUI, vehiclePercentDamage > 0.5f);

    // Speed and revs sweep up to 270 degrees in the negative direction, so a fraction of 0.5 turns
    // the needle by -135. Fuel turns the opposite way, up to 135 degrees.
    turnZ(speedPointer, startEulerAnglesSpeedPointer, -270.0f * vehiclePercentkmh);
    turnZ(rpmPointer, startEulerAnglesRpmPointer, -270.0f * vehiclePercentrpm);
    turnZ(fuelPointer, startEulerAnglesFuelPointer, 135.0f * vehiclePercentFuel);
}

}  // namespace sky

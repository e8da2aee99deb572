/*
 * Turns the switch flags and driving state held on the controller into enabled flags, intensities,
 * ranges and lamp glass. The requests only flip flags, and LightsManager reads them afresh on each
 * call, so a request shows at the next call. DisableAllLightsOnStart has to run before
 * SetLightValuesStart: the second enables the brake sources, and LightsManager later writes only
 * their intensity. SetLightValuesStart also stores the main lights' full ranges, from which the
 * low beam is worked out.
 */
#include "vehicle/presentation/VehicleLights.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

// Gives null both for a reference without an object and for an object without a Light, so callers
// need a single check.
Light* lightOf(const SceneRef& ref) {
    GameObject* o = ref.get();
    return o ? o->getComponent<Light>() : nullptr;
}

// Lamp glass is shown by its object's own active flag; written only when it changes, so a
// steady lamp costs nothing per frame.
void show(const SceneRef& ref, bool shown) {
    if (GameObject* o = ref.get(); o && o->activeSelf() != shown) o->setActive(shown);
}

void setEnabled(Light& light, bool on) {
    if (light.enabled() != on) light.setEnabled(on);
}

// The index passed to `f` is the place in the list, counting skipped entries too, so it can index
// a parallel array such as headlightsRange.
template <class F>
void forLights(const std::vector<SceneRef>& list, F&& f) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (Light* l = lightOf(list[i])) f(*l, i);
}

// Puts one group in its dark state: sources disabled, lit glass hidden, unlit glass shown.
void switchOff(const std::vector<SceneRef>& list, const SceneRef& on, const SceneRef& off) {
    forLights(list, [](Light& l, std::size_t) { setEnabled(l, false); });
    show(on, false);
    show(off, true);
}

LightType typeOf(LightKind kind) {
    switch (kind) {
        case LightKind::Spot:
            return LightType::Spot;
        case LightKind::Directional:
            return LightType::Directional;
        case LightKind::Point:
            return LightType::Point;
    }
    // Reached only when `kind` holds a value outside the listed enumerators; such a value is
    // treated as a point light.
    return LightType::Point;
}

// Leaves brakeLightsIntensity alone, though MainLightsRequest changes it together with the beams;
// SetLightValuesStart resets that value itself.
void clearSwitches(RavoVehicleController& car) {
    car.lowLightOn = car.highLightOn = car.extraLightsOn = false;
    car.rightBlinkersOn = car.leftBlinkersOn = car.headlightsOn = false;
    car.disableBlinkers1 = car.disableBlinkers2 = car.alertOn = false;
}

}  // namespace

float VehicleLights::Pulse(double gameTime, float speed, float amplitude) {
    // Written as a negated comparison so that NaN also gives 0; a zero amplitude would otherwise
    // make fmod divide by zero and return NaN.
    if (!(amplitude > 0.0f)) return 0.0f;
    // One full rise and fall is 2 * amplitude long. The remainder is taken in double before
    // narrowing to float, so the pulse stays smooth after hours of game time. With speed 2 and
    // amplitude 1, time 3.25 gives 6.5, remainder 0.5, pulse 0.5 rising; time 3.75 gives 7.5,
    // remainder 1.5, pulse 0.5 falling.
    return PingPong(static_cast<float>(std::fmod(gameTime * speed, 2.0 * amplitude)), amplitude);
}

void VehicleLights::DisableAllLightsOnStart(RavoVehicleController& car) {
    clearSwitches(car);
    VehicleLightsClass& L = car._lights;
    switchOff(L.brakeLights.lights, L.brakeLights.meshesLightOn, L.brakeLights.meshesLightOff);
    switchOff(L.reverseGearLights.lights, L.reverseGearLights.meshesLightOn,
              L.reverseGearLights.meshesLightOff);
    switchOff(L.mainLights.lights, L.mainLights.meshesLightOn_low, L.mainLights.meshesLightOff);
    // The main lights have two lit glasses and switchOff takes one, so the high beam's is hidden
    // separately.
    show(L.mainLights.meshesLightOn_high, false);
    switchOff(L.extraLights.lights, L.extraLights.meshesLightOn, L.extraLights.meshesLightOff);
    switchOff(L.headlights.lights, L.headlights.meshesLightOn, L.headlights.meshesLightOff);
    const FlashingLightTypeClass& right = L.flashingLights.rightFlashingLight;
    const FlashingLightTypeClass& left = L.flashingLights.leftFlashingLight;
    switchOff(right.light, right.meshesLightOn, right.meshesLightOff);
    switchOff(left.light, left.meshesLightOn, left.meshesLightOff);
}

// Does not touch the range, which stays as the light object has it; SetLightValuesStart reads it
// from there for the main lights.
void VehicleLights::SetLightsValues(Light& light, LightType type, bool startLightOn,
                                    const Color& lightColor, float intensity, bool shadows,
                                    LightRenderMode rendType) {
    light.type = type;
    light.setEnabled(startLightOn);
    light.renderMode = rendType;
    light.color = lightColor;
    light.intensity = intensity;
    light.shadowStrength = 0.0f;
    if (shadows) {
        light.shadows = LightShadows::Soft;
        light.shadowStrength = 1.0f;
    } else {
        light.shadows = LightShadows::None;
    }
    // Activated last, so the object comes up with its settings already in place.
    if (!light.gameObject().activeSelf()) light.gameObject().setActive(true);
}

void VehicleLights::SetLightValuesStart(RavoVehicleController& car) {
    VehicleLightsClass& L = car._lights;
    const MainLightClass& main = L.mainLights;
    const HeadlightsClass& head = L.headlights;
    const ExtraLightsClass& extra = L.extraLights;
    const FlashingLightClass& blink = L.flashingLights;
    const FlashingLightTypeClass& right = blink.rightFlashingLight;
    const FlashingLightTypeClass& left = blink.leftFlashingLight;

    // Lights or a complete set of glass is enough for the main lights and headlights. The extra
    // lights need both, and the blinkers need the chosen kind on both sides.
    car.kelt_useMainLights =
        !main.lights.empty() ||
        (main.meshesLightOn_low && main.meshesLightOn_high && main.meshesLightOff);
    car.kelt_useHeadLights = !head.lights.empty() || (head.meshesLightOn && head.meshesLightOff);
    car.kelt_useExtraLights = !extra.lights.empty() && extra.meshesLightOn && extra.meshesLightOff;
    car.kelt_useWarningOrFlashingLights =
        (!right.light.empty() && !left.light.empty()) ||
        (right.meshesLightOn && right.meshesLightOff && left.meshesLightOn && left.meshesLightOff);

    // Entries without a light keep 40, so the array stays as long as the list. The ranges must be
    // read before LightsManager first shows the low beam: it halves the live range, and a later
    // reading would take the halved value as the full one.
    car.headlightsRange.assign(main.lights.size(), 40.0f);
    forLights(main.lights, [&](Light& l, std::size_t i) { car.headlightsRange[i] = l.range; });

    clearSwitches(car);
    car.brakeLightsIntensity = 0.0f;

    // Only the main lights and headlights are turned to the car's rotation, since their spot beams
    // have to point along it; the extra lights keep their own rotation even when they are spots.
    const Quat carRotation = car.transform().rotation();
    auto configure = [&](const std::vector<SceneRef>& list, LightType type, bool on,
                         const auto& rec, bool turnWithCar) {
        forLights(list, [&](Light& l, std::size_t) {
            SetLightsValues(l, type, on, rec.color, rec.intensity, rec.shadow, rec.renderMode);
            if (turnWithCar) l.transform().setRotation(carRotation);
        });
    };
    // The brake sources are the one group enabled from the start. Their brightness alone shows
    // braking, and an intensity of 0 means dark.
    configure(L.brakeLights.lights, LightType::Point, true, L.brakeLights, false);
    configure(L.reverseGearLights.lights, LightType::Point, false, L.reverseGearLights, false);
    configure(main.lights, LightType::Spot, false, main, true);
    // Each side over its own list: a car with more lamps on one side lights all of them.
    configure(right.light, LightType::Point, false, blink, false);
    configure(left.light, LightType::Point, false, blink, false);
    configure(extra.lights, typeOf(extra.lightType), false, extra, false);
    configure(head.lights, LightType::Spot, false, head, true);
}

// Without a driver the main lights and headlights keep their last state, while the reverse lights
// go off and the brake pedal counts as 0. Blinkers, extra lights and the brake lights' base glow
// carry on regardless, so a parked car can still flash its warning lights.
void VehicleLights::LightsManager(RavoVehicleController& car) {
    VehicleLightsClass& L = car._lights;
    const bool driven = car.driven();
    float brakeAmount = 0.0f;
    if (driven) {
        const MainLightClass& main = L.mainLights;
        // With both beam flags set, none of these three is true, and sources and glass are left as
        // they were.
        const bool high = car.highLightOn && !car.lowLightOn;
        const bool low = car.lowLightOn && !car.highLightOn;
        const bool neither = !car.lowLightOn && !car.highLightOn;
        forLights(main.lights, [&](Light& l, std::size_t i) {
            const float range = i < car.headlightsRange.size() ? car.headlightsRange[i] : 40.0f;
            if (high) {
                setEnabled(l, true);
                l.intensity = main.intensity;
                // Range is computed from the stored value and not from l.range, so halving does
                // not build up over frames: a stored 40 gives 20 on low beam in every frame and 40
                // again on high.
                l.range = range;
            } else if (low) {
                setEnabled(l, true);
                l.intensity = main.intensity * 0.5f;
                l.range = range * 0.5f;
            } else if (neither) {
                setEnabled(l, false);
            }
        });
        if (high || low || neither) {
            show(main.meshesLightOn_high, high);
            show(main.meshesLightOn_low, low);
            show(main.meshesLightOff, neither);
        }

        const HeadlightsClass& head = L.headlights;
        forLights(head.lights, [&](Light& l, std::size_t) { setEnabled(l, car.headlightsOn); });
        show(head.meshesLightOn, car.headlightsOn);
        show(head.meshesLightOff, !car.headlightsOn);

        brakeAmount = car.brakingAuto ? -1.0f : (car.isBraking ? car.verticalInput : 0.0f);
    }

    const ReverseGearLightClass& reverse = L.reverseGearLights;
    const bool reversing = driven && car.currentGear == -1;
    forLights(reverse.lights, [&](Light& l, std::size_t) { setEnabled(l, reversing); });
    show(reverse.meshesLightOn, reversing);
    show(reverse.meshesLightOff, !reversing);

    // With the automatic gearbox in neutral or reverse the pedal's forward side is the brake;
    // otherwise its backward side is.
    const bool forwardBrakes = car.automaticGears && car.currentGear < 1;
    // Keeps only the half of the pedal's travel that brakes. In first gear an input of -0.6 passes
    // and +0.6 becomes 0; in automatic reverse it is the other way round.
    const float pressed =
        forwardBrakes ? Clamp(brakeAmount, 0.0f, 1.0f) : Clamp(brakeAmount, -1.0f, 0.0f);
    // The base is 0.5 while a beam is on and the pedal adds to it: low beam with an input of -0.6
    // in first gear gives 1.1. The base alone is above 0, so the lit glass shows with the beams on
    // even when nobody brakes.
    car.brakeLightIntensityParameter = car.brakeLightsIntensity + std::fabs(pressed);
    const BrakeLightClass& brake = L.brakeLights;
    forLights(brake.lights,
              [&](Light& l, std::size_t) { l.intensity = car.brakeLightIntensityParameter; });
    show(brake.meshesLightOn, car.brakeLightIntensityParameter > 0.0f);
    show(brake.meshesLightOff, !(car.brakeLightIntensityParameter > 0.0f));

    const double now = car.engine().time().time;
    const FlashingLightClass& blink = L.flashingLights;
    // Computed once for both sides, so the warning lights flash in step.
    car.intensityFlashingL = Pulse(now, blink.speed, blink.intensity);
    auto side = [&](const FlashingLightTypeClass& s, bool on) {
        forLights(s.light, [&](Light& l, std::size_t) {
            setEnabled(l, on);
            if (on) l.intensity = car.intensityFlashingL;
        });
        // The glass has no brightness of its own, so it switches at a threshold. With an intensity
        // of 1 it is lit for 60 % of each cycle; with an intensity below 0.4 the pulse never
        // reaches the threshold and the glass stays unlit.
        const bool lit = on && car.intensityFlashingL >= 0.4f;
        show(s.meshesLightOn, lit);
        show(s.meshesLightOff, !lit);
    };
    side(blink.rightFlashingLight, car.rightBlinkersOn);
    side(blink.leftFlashingLight, car.leftBlinkersOn);

    const ExtraLightsClass& extra = L.extraLights;
    // Only the Siren effect pulses; any other effect writes a steady 1 to the sources.
    car.intensitySirenL = extra.lightEffect == ExtraLightsClass::TipoLuz::Siren
                              ? Pulse(now, extra.speed, extra.intensity)
                              : 1.0f;
    forLights(extra.lights, [&](Light& l, std::size_t) {
        setEnabled(l, car.extraLightsOn);
        if (car.extraLightsOn) l.intensity = car.intensitySirenL;
    });
    show(extra.meshesLightOn, car.extraLightsOn);
    show(extra.meshesLightOff, !car.extraLightsOn);
}

// ---- requests -----------------------------------------------------------------------------

void VehicleLights::MainLightsRequest(RavoVehicleController& car) {
    // Besides stepping the beam, each branch sets the base glow that LightsManager adds the pedal
    // to: 0.5 with either beam, 0 when off.
    if (!car.lowLightOn && !car.highLightOn) {
        car.lowLightOn = true;
        car.brakeLightsIntensity = 0.5f;
    } else if (car.lowLightOn && !car.highLightOn) {
        car.lowLightOn = false;
        car.highLightOn = true;
        car.brakeLightsIntensity = 0.5f;
    } else if (!car.lowLightOn && car.highLightOn) {
        car.highLightOn = false;
        car.brakeLightsIntensity = 0.0f;
    }
}

void VehicleLights::HeadlightsRequest(RavoVehicleController& car) {
    car.headlightsOn = !car.headlightsOn;
}

void VehicleLights::ExtraLightsRequest(RavoVehicleController& car) {
    car.extraLightsOn = !car.extraLightsOn;
}

void VehicleLights::RightBlinkerRequest(RavoVehicleController& car) {
    // While the warning lights are on, both blinker flags follow alertOn; a change here would
    // leave only one side flashing.
    if (car.alertOn) return;
    if (!car.rightBlinkersOn) {
        car.rightBlinkersOn = true;
        // Switching one side on clears the other, so going from left to right takes one press and
        // not two.
        car.leftBlinkersOn = false;
        car.disableBlinkers1 = true;
    } else {
        car.rightBlinkersOn = car.leftBlinkersOn = false;
        car.disableBlinkers1 = false;
    }
}

void VehicleLights::LeftBlinkerRequest(RavoVehicleController& car) {
    if (car.alertOn) return;
    if (!car.leftBlinkersOn) {
        car.leftBlinkersOn = true;
        car.rightBlinkersOn = false;
        car.disableBlinkers1 = true;
    } else {
        car.rightBlinkersOn = car.leftBlinkersOn = false;
        car.disableBlinkers1 = false;
    }
}

void VehicleLights::WarningLightsRequest(RavoVehicleController& car) {
    car.alertOn = !car.alertOn;
    // Overwrites a blinker that was already on, so switching the warning lights off leaves both
    // sides off and does not bring the earlier one back.
    car.rightBlinkersOn = car.leftBlinkersOn = car.alertOn;
}

}  // namespace sky

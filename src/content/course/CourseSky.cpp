/*
 * Turns the scenery's time of day and azimuth into one directional light, and copies the level's
 * sky and fog values to the renderer if there is one. The hour first becomes an elevation, which
 * then sets both the light's direction and, by day, its colour and strength.
 */
#include "content/course/CourseSky.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"

namespace sky {

namespace {

bool daytime(float hours) {
    return hours >= 6.0f && hours <= 18.0f;
}

}  // namespace

float CourseSky::sunElevation(float hours) {
    if (!daytime(hours)) return 25.0f;  // the moon
    // Half a sine wave from 6 to 18 h: 9 h gives 68 * sin(45°), about 48 degrees. The floor of 4
    // applies near both ends, where the sine falls to zero.
    return std::max(4.0f, 68.0f * std::sin(kPi * (hours - 6.0f) / 12.0f));
}

Vec3 CourseSky::sunDirection(const CourseSceneryRecord& s) {
    const float e = sunElevation(s.timeOfDay) * kDeg2Rad;
    const float a = s.sunAzimuth * kDeg2Rad;
    // Azimuth 0 lies along +z and 90 along +x.
    const Vec3 toSun(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e));
    return -toSun;
}

Light& CourseSky::apply(Engine& engine, const CourseSceneryRecord& s, Transform* parent) {
    GameObject& o = engine.createObject("Sun", parent);
    o.transform().setRotation(LookRotation(sunDirection(s)));
    auto& sun = o.addComponent<Light>();
    sun.type = LightType::Directional;
    sun.shadows = LightShadows::Soft;
    sun.shadowStrength = 0.75f;
    if (daytime(s.timeOfDay)) {
        // Low sun: warm and weaker; high sun: white.
        const float high = Clamp01((sunElevation(s.timeOfDay) - 4.0f) / 40.0f);
        // The blend ends at 44 degrees, so the light stays at its whitest from about 8:40 to
        // 15:20.
        sun.color = Lerp(Color(1.0f, 0.62f, 0.36f, 1.0f), Color(1.0f, 0.96f, 0.90f, 1.0f), high);
        sun.intensity = 0.75f + 0.35f * high;
    } else {
        sun.color = Color(0.55f, 0.65f, 0.9f, 1.0f);
        sun.intensity = 0.35f;
        sun.shadowStrength = 0.5f;
    }
    if (auto* renderer = engine.system<Renderer>()) {
        RenderSettings& r = renderer->settings();
        r.skyZenith = s.skyZenith;
        r.skyHorizon = s.skyHorizon;
        r.skyGround = s.skyGround;
        r.ambientIntensity = s.ambientIntensity;
        r.fog = s.fog;
        r.fogColor = s.fogColor;
        r.fogStart = s.fogStart;
        r.fogEnd = s.fogEnd;
        r.sunDisc = daytime(s.timeOfDay);
    }
    return sun;
}

}  // namespace sky

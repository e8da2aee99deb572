/*
 * Checks how the camera, sound, light, damage and gauge records are stored, and some of their
 * defaults. Each record is changed, saved, loaded into a default-built one and saved again, and
 * the two JSON values must match. Some stored key names are checked separately, because a key
 * renamed for both writing and reading would still pass the round trip. The defaults are read
 * straight from new records, with no JSON involved.
 */
#include <gtest/gtest.h>

#include "platform/core/Fields.h"
#include "vehicle/presentation/CameraRecords.h"
#include "vehicle/presentation/DamageRecords.h"
#include "vehicle/presentation/GaugeRecords.h"
#include "vehicle/presentation/LightRecords.h"
#include "vehicle/presentation/SoundRecords.h"

namespace sky {
namespace {

template <class T>
Json save(T& record) {
    WriteContext w;
    return writeFields(record, w);
}

template <class T>
void expectRoundTrip(T changed) {
    const Json j = save(changed);
    T loaded;
    ReadContext ctx;
    ctx.file = "car.json";
    ASSERT_TRUE(loadRecord(j, loaded, ctx)) << (ctx.errors.empty() ? "" : ctx.errors[0]);
    // No warnings means that loading recognised every key that saving wrote.
    EXPECT_TRUE(ctx.warnings.empty());
    EXPECT_EQ(save(loaded), j);
}

TEST(VehiclePresentationRecords, RoundTripWithTheirStoredNames) {
    VehicleCamerasClass cams;
    cams.cameras.resize(2);
    // Only the second of the two cameras is changed, so the list's length and order must both
    // survive the trip.
    cams.cameras[1].rotationType = CameraTypeClass::RotType::ETS_StyleCamera;
    cams.cameraSettings.fixedCamera.limits.maxPosY = 12;
    expectRoundTrip(cams);
    EXPECT_TRUE(save(cams)["cameraSettings"].contains("ETS_StyleCamera"));

    VehicleSoundsClass snd;
    snd.collisionSounds = {"sounds/crash1.wav", "sounds/crash2.wav"};
    expectRoundTrip(snd);

    VehicleLightsClass lights;
    lights.extraLights.lightEffect = ExtraLightsClass::TipoLuz::Siren;
    expectRoundTrip(lights);
    EXPECT_TRUE(save(lights)["mainLights"].contains("meshesLightOn_high"));

    VehicleDamageClass dmg;
    dmg.deformMesh.hitDamage = 2;
    expectRoundTrip(dmg);

    SpeedometerAndOthersClass gauges;
    gauges._speedometerModel1.UIScale = 1.2f;
    expectRoundTrip(gauges);
    const Json g = save(gauges);
    EXPECT_TRUE(g.contains("_speedometerModel1") && g.contains("_speedometerModel2"));
    // The member is UIScale, but its stored name has a leading underscore.
    EXPECT_TRUE(g["_speedometerModel1"].contains("_UIScale"));
}

TEST(VehiclePresentationRecords, DefaultsTheDrivingCodeReads) {
    EXPECT_FLOAT_EQ(VehicleSoundsClass{}.speedOfEngineSound, 3.5f);
    const VehicleDamageClass d;
    EXPECT_TRUE(d.enableDamage);
    EXPECT_FLOAT_EQ(d.damageSupported, 350.0f);
    EXPECT_FALSE(d.affectTorque);
    EXPECT_FALSE(d.affectVolant);
    EXPECT_TRUE(d.deformMesh.meshes.empty());
    EXPECT_TRUE(VehicleLightsClass{}.enableLights);
    EXPECT_EQ(CameraTypeClass{}.volume, 1.0f);
}

}  // namespace
}  // namespace sky

// The level's volumes and HUD on a tiny level: what each volume answers to (the car's
// centre alone, or the vehicle once per visit), the finish that stays final for the
// attempt, the restart fade and the silencing of the car that comes with it, the speed and
// level labels, and the three small presentation helpers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "FlowRig.h"
#include "game/ClapSound.h"
#include "game/DeathOfMap.h"
#include "game/Finish.h"
#include "game/FlowUi.h"
#include "game/GasStation.h"
#include "game/KeltGauges.h"
#include "game/Mirrors.h"
#include "game/OutOfMap.h"
#include "game/ShadowBlobFollow.h"
#include "game/SimpleLookAt.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

using test::FlowRig;

// Calls the volumes' enter and exit handlers by hand with one of two colliders, the car's centre
// or its body, so no car has to be driven into them. Each test builds its own rig, loads a level
// and runs a frame or more before it reads components, then steps frames to let fades, labels and
// mirrors catch up. The outer volume's restart flag is shared with the death zone, and the car's
// volumes are where the silencing shows. Frames are counted at 60 a second, which the expected
// numbers rest on.
Collider& centreOf(FlowRig& rig) {
    return *rig.level.centre->getComponent<Collider>();
}

// Needs a loaded level whose car has a child "Body" with a collider on it: neither lookup is
// checked before it is used.
Collider& bodyOf(FlowRig& rig) {
    Transform* body = rig.level.car->transform().find("Body");
    return *body->gameObject().getComponent<Collider>();
}

/// The car with the sound sources that a restart silences.
LevelCourseOptions withCarSounds() {
    LevelCourseOptions o = test::tinyLevel();
    o.deathZones.push_back({Vec3(0.0f, 0.0f, 60.0f), Vec3(4.0f), 0});
    // The references are gathered as pointers to the car's own members, so each one gets a sound
    // object of its own, made as a child of the car. The sources do not play on awake, as the
    // tests read only their volume and mute state.
    o.tune = [](RavoVehicleController& car) {
        Engine& e = car.engine();
        for (SceneRef* ref :
             {&car.skiddingSoundAUD, &car.beatsOnWheelSoundAUD, &car.beatsSoundAUD}) {
            // This `o` is the new sound object; the options of the same name are outside the
            // lambda, which captures nothing.
            GameObject& o = e.createObject("Sound", &car.transform());
            o.addComponent<AudioSource>().setPlayOnAwake(false);
            ref->reset(&o);
        }
    };
    return o;
}

TEST(LevelTriggers, TheFinishAnswersToTheCentreAloneAndStaysFinal) {
    FlowRig rig("triggers-finish");
    ASSERT_TRUE(rig.load("Level1"));
    rig.frames(2);
    auto* finish = rig.level.finish->getComponent<Finish>();
    RavoSceneController& c = *rig.level.controller;
    // The wrong collider goes first, while the level is still unfinished. After a real finish the
    // same checks could not tell an ignored body from an accepted one.
    finish->onTriggerEnter(bodyOf(rig));
    rig.frames(1);
    EXPECT_FALSE(finish->inFinishArea) << "the body is not the car's centre";
    EXPECT_FALSE(c.pause);

    finish->onTriggerEnter(centreOf(rig));
    rig.frames(1);
    EXPECT_TRUE(finish->finished);
    EXPECT_TRUE(c.pause);
    EXPECT_TRUE(c.finishUI->activeSelf());
    auto* clap = rig.engine.findWithTag("ClapSFX")->getComponent<ClapSound>();
    EXPECT_EQ(clap->audio->playCount(), 1) << "the crowd claps";

    // Unpaused, the finished level opens its finish screen again on the next frame.
    c.Mobile_Pause(true);
    // Passing true takes the pause off, so the argument is the reverse of the pause field; the
    // paused test below passes false to put it on.
    EXPECT_FALSE(c.pause);
    rig.frames(1);
    EXPECT_TRUE(c.pause);
    EXPECT_TRUE(c.finishUI->activeSelf());
    // A second arrival after the finish must not undo it.
    finish->onTriggerEnter(centreOf(rig));
    EXPECT_TRUE(finish->finished);
}

TEST(LevelTriggers, LeavingTheOuterVolumeFadesOutAndSilencesTheCar) {
    FlowRig rig("triggers-out", 1, [](int) { return withCarSounds(); });
    ASSERT_TRUE(rig.load("Level1"));
    rig.frames(2);
    auto* out = rig.level.outerVolume->getComponent<OutOfMap>();
    RavoVehicleController& car = *rig.level.car;
    // The volume keeps its own copy of the engine volume and fades from that, so the copy has to
    // start equal to the car's value or the sound would jump on the first frame.
    EXPECT_FLOAT_EQ(out->engineVolume, car._sounds.volumeOfTheEngineSound);
    // The body goes out first and must leave the flag down; only then does the centre's exit count
    // as the car leaving.
    out->onTriggerExit(bodyOf(rig));
    EXPECT_FALSE(out->restartInProgress);
    out->onTriggerExit(centreOf(rig));
    EXPECT_TRUE(out->restartInProgress);
    EXPECT_TRUE(rig.level.fade->isPlaying("FadeIn"));
    // Coming back in changes nothing.
    out->onTriggerEnter(centreOf(rig));
    EXPECT_TRUE(out->restartInProgress);

    // 1 of engine volume at 60 frames a second: at or below 0.1 after 39 frames.
    int frames = 0;
    // The cap of 100 frames ends the loop if the fade never runs, and the count below then fails
    // instead of the test hanging.
    while (car._sounds.volumeOfTheEngineSound > 0.1f && frames < 100) {
        rig.frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 39);
    // One step is 1.4 / 60, about 0.0233. From 1, 38 steps leave about 0.113, still too loud, and
    // the 39th gives 0.09. The first value at or below 0.1 can therefore not be under 0.0767, and
    // a lower one would mean a larger step or a fade that ran on.
    EXPECT_GT(car._sounds.volumeOfTheEngineSound, 0.1f - 1.4f / 60.0f);
    EXPECT_TRUE(car.skiddingSoundAUD->getComponent<AudioSource>()->mute());
    EXPECT_LE(car.beatsOnWheelSoundAUD->getComponent<AudioSource>()->volume(), 0.1f);
    EXPECT_GT(car.beatsOnWheelSoundAUD->getComponent<AudioSource>()->volume(), 0.1f - 0.05f);
    EXPECT_LE(car.beatsSoundAUD->getComponent<AudioSource>()->volume(), 0.1f);
    // Each fade stops at its first value at or below 0.1.
    const float engineAt = car._sounds.volumeOfTheEngineSound;
    // Three further steps would take off about 0.07 if the fade were still running.
    rig.frames(3);
    EXPECT_FLOAT_EQ(car._sounds.volumeOfTheEngineSound, engineAt);
}

TEST(LevelTriggers, TheSilencingWaitsWhileTheLevelIsPaused) {
    FlowRig rig("triggers-paused", 1, [](int) { return withCarSounds(); });
    ASSERT_TRUE(rig.load("Level1"));
    rig.frames(2);
    RavoSceneController& c = *rig.level.controller;
    c.Mobile_Pause(false);
    auto* out = rig.level.outerVolume->getComponent<OutOfMap>();
    // Set by hand instead of through the exit handler: the silencing has the flag it waits for,
    // and the pause is the one thing left to hold it back.
    out->restartInProgress = true;
    const float before = rig.level.car->_sounds.volumeOfTheEngineSound;
    // Unpaused, five frames would lower the volume by about 0.117, far more than the float
    // comparison lets through.
    rig.frames(5);
    EXPECT_FLOAT_EQ(rig.level.car->_sounds.volumeOfTheEngineSound, before);
}

TEST(LevelTriggers, ADeathZoneRestartsUnderTheOuterVolumesFlagAndReplaysTheFade) {
    FlowRig rig("triggers-death", 1, [](int) { return withCarSounds(); });
    ASSERT_TRUE(rig.load("Level1"));
    rig.frames(2);
    auto* death = rig.level.deathZones.front()->getComponent<DeathOfMap>();
    auto* out = rig.level.outerVolume->getComponent<OutOfMap>();
    death->onTriggerEnter(bodyOf(rig));
    // The flag read here belongs to the outer volume, not to the zone, so both ways of failing
    // share one restart in progress.
    EXPECT_FALSE(out->restartInProgress);
    death->onTriggerEnter(centreOf(rig));
    EXPECT_TRUE(out->restartInProgress);
    // A third of a second lets the fade get well past its start. Without that, the low time read
    // after the second entry could be a fade that had barely begun, not one that was replayed.
    rig.frames(20);
    EXPECT_GT(rig.level.fade->normalizedTime(), 0.3f);
    death->onTriggerEnter(centreOf(rig));
    EXPECT_LT(rig.level.fade->normalizedTime(), 0.05f) << "the fade starts again";
    EXPECT_LT(death->engineVolume, 1.0f) << "the zone fades the car on its own copies";
}

TEST(LevelTriggers, AFuelStopFillsAVehicleOncePerVisitUpToItsTank) {
    struct Case {
        float inTank;
        int fuel;
        float after;
    };
    // The rows cover a full tank's cut (35 + 20 = 55, kept at 40), a plain sum (5 + 20 = 25), a
    // stop holding more than the tank (0 + 50, kept at 40) and an empty stop that changes nothing.
    for (const Case& k : {Case{35, 20, 40}, Case{5, 20, 25}, Case{0, 50, 40}, Case{10, 0, 10}}) {
        SCOPED_TRACE(std::to_string(k.inTank) + " + " + std::to_string(k.fuel));
        FlowRig rig("triggers-fuel", 1, [&](int) {
            LevelCourseOptions o = test::tinyLevel();
            o.gasStations.push_back({Vec3(0.0f, 1.0f, 8.0f), Vec3(6.0f, 3.0f, 3.0f), k.fuel});
            return o;
        });
        ASSERT_TRUE(rig.load("Level1"));
        rig.frames(1);
        RavoVehicleController& car = *rig.level.car;
        // Set after loading and before the first entry, so the limit of 40 in the table is the one
        // the stop works with.
        car._fuel.capacityInLiters = 40;
        car.currentFuelLiters = k.inTank;
        auto* stop = rig.level.gasStations.front()->getComponent<GasStation>();
        EXPECT_TRUE(stop->getComponent<BoxCollider>()->isTrigger());
        // The body and the centre come in: one visit of one vehicle.
        stop->onTriggerEnter(bodyOf(rig));
        stop->onTriggerEnter(centreOf(rig));
        // The 5 + 20 row is the one that tells one filling from two: a second would give 45, cut
        // to 40. In the other rows the tank is already at its limit or the stop adds 0, so the
        // result is the same either way.
        EXPECT_FLOAT_EQ(car.currentFuelLiters, k.after);
        stop->onTriggerExit(bodyOf(rig));
        // The body comes back while the centre is still inside, so the vehicle as a whole has not
        // left and gets nothing more.
        stop->onTriggerEnter(bodyOf(rig));
        EXPECT_FLOAT_EQ(car.currentFuelLiters, k.after) << "still the same visit";
        stop->onTriggerExit(bodyOf(rig));
        stop->onTriggerExit(centreOf(rig));
        // The tank goes back to its first level, so that a new filling can be seen once both
        // colliders have left.
        car.currentFuelLiters = k.inTank;
        stop->onTriggerEnter(centreOf(rig));
        EXPECT_FLOAT_EQ(car.currentFuelLiters, k.after) << "a second visit fills again";
    }
}

TEST(LevelTriggers, TheHudShowsTheSpeedWithinItsRangeAndTheLevelOfTheScene) {
    FlowRig rig("triggers-hud", 7);
    ASSERT_TRUE(rig.load("Level7"));
    rig.frames(1);
    auto* hud = rig.level.hud->getComponent<KeltGauges>();
    // The panel's own rules, with the car no longer feeding it.
    rig.level.car->_speedometer._speedometerModel1.canvas_Gauges.reset();
    ASSERT_NE(hud->levelText.get(), nullptr);
    EXPECT_EQ(hud->levelText->text(), "Level 7");
    struct Case {
        int written;
        const char* shown;
        int kept;
    };
    for (const Case& k :
         {Case{500, "420 km/h", 420}, Case{-3, "0 km/h", 0}, Case{87, "87 km/h", 87}}) {
        hud->vehicleKmh = k.written;
        // Seven frames last about 0.117 s. Six would be 0.1 s on paper, where float rounding could
        // decide whether the refresh has happened.
        rig.frames(7);  // more than 0.1 s
        EXPECT_EQ(hud->kmhText->text(), k.shown);
        // The limits apply to the field itself and not just to the text: 500 is written back as
        // 420 and -3 as 0.
        EXPECT_EQ(hud->vehicleKmh, k.kept);
    }
    // At most every 0.1 s: a change shows only after the next refresh.
    rig.frames(7);
    hud->vehicleKmh = 12;
    rig.frames(1);
    // One frame after 12 was written the label still holds 87, the last row's speed; the seven
    // frames that follow are enough to reach a refresh.
    EXPECT_EQ(hud->kmhText->text(), "87 km/h");
    rig.frames(7);
    EXPECT_EQ(hud->kmhText->text(), "12 km/h");
}

TEST(LevelTriggers, TheSpeedLabelShowsTheCarsOwnSpeedInWholeKilometresAnHour) {
    // The car feeds the panel while the player drives it (full throttle on a long straight);
    // the label shows the speed cut to whole km/h, never rounded up.
    FlowRig rig("triggers-speed", 1, [](int) {
        LevelCourseOptions o = test::tinyLevel();
        o.length = 300.0f;
        return o;
    });
    ASSERT_TRUE(rig.load("Level1"));
    const RavoVehicleController& car = *rig.level.car;
    const auto* hud = rig.level.hud->getComponent<KeltGauges>();
    rig.frames(60);  // dropped onto the road, it settles on its springs
    ASSERT_GT(car.groundedWheels, 0);
    ASSERT_NE(hud->kmhText.get(), nullptr);
    rig.input->injectKey(KeyCode::W, true);
    // Starts from the text already on the label, so only a change from it counts as a refresh.
    std::string last = hud->kmhText->text();
    int refreshes = 0, roundingWouldDiffer = 0;
    // Stops after 40 label changes, or after 1200 frames (20 seconds) if the car is too slow to
    // make that many.
    for (int i = 0; i < 1200 && refreshes < 40; ++i) {
        rig.frames(1);
        ASSERT_GT(car.groundedWheels, 0) << "a flat road";
        // The cast cuts toward zero before the range is applied: 87.9 gives 87, and a slight
        // backward roll of -0.4 gives 0.
        const int whole = std::clamp(static_cast<int>(car.KMh), 0, 420);
        EXPECT_EQ(hud->vehicleKmh, whole) << "the car's feed at " << car.KMh << " km/h";
        const std::string shown = hud->kmhText->text();
        // The panel's number is checked on each frame, but the label lags behind it between
        // refreshes. It is compared only on the frame where its text changes, when it must match
        // that frame's speed.
        if (shown == last) continue;
        last = shown;
        ++refreshes;
        EXPECT_EQ(shown, std::to_string(whole) + " km/h") << "at " << car.KMh << " km/h";
        // Counts refreshes at which rounding would show one more, such as 41.7 read as 42 instead
        // of 41. Without at least one, the test would pass for a label that rounds.
        if (car.KMh - std::floor(car.KMh) > 0.5f) ++roundingWouldDiffer;
    }
    EXPECT_GE(refreshes, 20) << "the car never got going";
    EXPECT_GT(roundingWouldDiffer, 0) << "no speed that tells cutting from rounding";
    // The panel is the car's gauge overlay, switched on, with the gear the car is in.
    EXPECT_TRUE(hud->enabledGauge);
    EXPECT_EQ(hud->vehicleCurrentGear, car.currentGear);
}

TEST(LevelTriggers, TheShadowFollowsTheLookAtTurnsAndMirrorsSwitch) {
    FlowRig rig("triggers-helpers", 1);
    ASSERT_TRUE(rig.load("Level1"));
    Engine& e = rig.engine;
    GameObject& followed = e.createObject("Followed");
    followed.transform().setPosition(Vec3(3.0f, 1.0f, 4.0f));
    GameObject& blob = e.createObject("Blob");
    // A turn of its own, which must survive the following: only the position is taken over.
    blob.transform().setRotation(AngleAxis(30.0f, kWorldUp));
    auto& shadow = blob.addComponent<ShadowBlobFollow>();
    shadow.COM.reset(&followed);
    GameObject& sign = e.createObject("Sign");
    sign.addComponent<SimpleLookAt>().target.reset(&followed.transform());
    GameObject& camera = e.createObject("MirrorCamera");
    camera.setActive(false);
    GameObject& glass = e.createObject("MirrorGlass");
    auto& glassRenderer = glass.addComponent<MeshRenderer>();
    auto& on = e.createObject("MirrorsOn").addComponent<Mirrors>();
    on.camerasArray.emplace_back(&camera);
    auto plain = std::make_shared<Material>("Standard");
    GameObject& offObject = e.createObject("MirrorsOff");
    // Inactive until later in the test, so its mirrors do not act during the first two frames and
    // the glass can be seen without a material first.
    offObject.setActive(false);
    auto& off = offObject.addComponent<Mirrors>();
    off.enableMirrors = false;
    off.standardMaterial = plain;
    off.mirrorsArray.emplace_back(&glass);
    // One frame at the first place before the move, so the checks see helpers that keep following
    // and not ones that place themselves once.
    rig.frames(1);
    followed.transform().setPosition(Vec3(-2.0f, 1.0f, 9.0f));
    rig.frames(1);
    // The blob takes the followed x and z and sits 5 above its height of 1.
    EXPECT_EQ(blob.transform().position(), Vec3(-2.0f, 6.0f, 9.0f));
    EXPECT_NEAR(glm::angle(blob.transform().rotation()), glm::radians(30.0f), 1e-4f)
        << "the shadow does not turn";
    const Vec3 toTarget = glm::normalize(Vec3(-2.0f, 1.0f, 9.0f) - sign.transform().position());
    EXPECT_GT(glm::dot(sign.transform().forward(), toTarget), 0.9999f);
    EXPECT_TRUE(camera.activeSelf());
    EXPECT_EQ(glassRenderer.sharedMaterial(), nullptr);
    offObject.setActive(true);
    rig.frames(1);
    EXPECT_EQ(glassRenderer.sharedMaterial(), plain);
}

TEST(LevelTriggers, TheCarsMirrorsDrawTheirPicturesOnlyWhenSwitchedOn) {
    struct Case {
        bool glass;  // the car's model has mirror glass, else the HUD gets a strip
        bool on;
    };
    for (const Case k :
         {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(std::string(k.glass ? "glass" : "strip") + (k.on ? " on" : " off"));
        FlowRig rig("triggers-mirrors", 1);
        ASSERT_TRUE(rig.load("Level1"));
        Engine& e = rig.engine;
        GameObject& car = rig.level.car->gameObject();
        std::vector<MeshRenderer*> glass;
        // The glass has to exist before AddCarMirrors runs, since whether the car has any decides
        // between mirror cameras for the glass and a strip on the HUD.
        if (k.glass)
            for (const char* name : kMirrorGlassNames) {
                GameObject& g = e.createObject(name, &car.transform());
                g.transform().setLocalPosition(Vec3(0.0f, 1.0f, 0.5f));
                g.transform().setLocalRotation(AngleAxis(180.0f, kWorldUp));
                g.addComponent<MeshFilter>(CreateQuadMesh());
                glass.push_back(&g.addComponent<MeshRenderer>());
                glass.back()->setSharedMaterial(std::make_shared<Material>("Standard"));
            }
        GameObject& hud = flowui::canvas(e, "Hud");
        Mirrors& mirrors = AddCarMirrors(e, car, hud.transform(), k.on);
        rig.frames(2);
        const auto* renderer = e.system<NullRenderer>();

        ASSERT_EQ(mirrors.camerasArray.size(), k.glass ? 2u : 1u);
        // Counts the pictures drawn into textures: two for glass, one for the strip, and none when
        // switched off, although the cameras and their textures exist in all four cases.
        EXPECT_EQ(renderer->stats().targets, k.on ? (k.glass ? 2 : 1) : 0);
        for (std::size_t i = 0; i < mirrors.camerasArray.size(); ++i) {
            GameObject& camera = *mirrors.camerasArray[i];
            EXPECT_EQ(camera.activeSelf(), k.on);
            const std::shared_ptr<Texture>& picture = camera.getComponent<Camera>()->targetTexture;
            ASSERT_NE(picture, nullptr);
            // Headless, a drawn picture is its camera's clear colour, the sky's horizon.
            const Color horizon = renderer->settings().skyHorizon;
            const Color middle = picture->getPixel(picture->width() / 2, picture->height() / 2);
            // The horizon colour goes through a one-pixel texture first, so both sides have been
            // stored as pixels and rounded alike. The two must be equal exactly when the mirrors
            // are on; an unequal middle shows the camera drew nothing.
            EXPECT_EQ(middle == Texture(1, 1, horizon).getPixel(0, 0), k.on);
            if (k.glass) {
                const std::shared_ptr<Material>& shown = glass[i]->sharedMaterial();
                if (k.on) {
                    EXPECT_EQ(shown->mainTexture(), picture);
                    // The negative horizontal scale swaps left and right, as a real mirror does
                    // with a view that a camera takes straight.
                    EXPECT_EQ(shown->mainTextureScale, Vec2(-1.0f, 1.0f)) << "a mirror image";
                } else {
                    EXPECT_EQ(shown, mirrors.standardMaterial);
                }
            } else {
                ASSERT_TRUE(mirrors.rearViewStrip);
                EXPECT_EQ(mirrors.rearViewStrip->activeSelf(), k.on);
                const auto* shown = mirrors.rearViewStrip->transform()
                                        .find("Picture")
                                        ->gameObject()
                                        .getComponent<UiImage>();
                EXPECT_EQ(shown->sprite.texture, picture);
                // Looking back, from above the tail.
                EXPECT_LT(glm::dot(camera.transform().forward(), car.transform().forward()),
                          -0.99f);
            }
        }
        if (k.glass) {
            EXPECT_FALSE(mirrors.rearViewStrip) << "no strip for a car with glass";
        }
    }
}

}  // namespace
}  // namespace sky

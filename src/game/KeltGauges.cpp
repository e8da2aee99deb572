/*
 * Finds its two texts by child name at start, writes the level once and then the speed from
 * vehicleKmh on a timer.
 */
#include "game/KeltGauges.h"

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

namespace sky {
namespace {

Text* childText(const Transform& t, const char* name) {
    for (Transform* c : t.children())
        if (c->gameObject().name() == name) return c->gameObject().getComponent<Text>();
    return nullptr;
}

}  // namespace

void KeltGauges::onStart() {
    kmhText.reset(childText(transform(), "kmhText"));
    levelText.reset(childText(transform(), "levelText"));
    const std::string& scene = engine().activeSceneName();
    // Drops the first five characters: "Level12" gives "12", and a name of five or fewer gives no
    // number.
    if (Text* t = levelText.get()) t->setText("Level " + (scene.size() > 5 ? scene.substr(5) : ""));
}

void KeltGauges::onUpdate() {
    vehicleKmh = std::clamp(vehicleKmh, 0, 420);
    timer += engine().time().deltaTime;
    // At 0.03 s a frame the text is rewritten on every fourth, at 0.12 s.
    if (timer > 0.1f) {
        timer = 0.0f;
        if (Text* t = kmhText.get()) t->setText(std::to_string(vehicleKmh) + " km/h");
    }
}

}  // namespace sky

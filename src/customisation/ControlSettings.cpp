#include "customisation/ControlSettings.h"

#include "game/StoredPrefs.h"
#include "platform/core/Engine.h"
#include "platform/core/PrefsStore.h"

namespace sky {

int ControlSettings::GetControl(const Engine& engine) {
    const PrefsStore* prefs = engine.prefs();
    return prefs ? prefs->getInt(control, CTRL_TOUCH) : CTRL_TOUCH;
}

namespace {

void setControl(Engine& engine, int mode) {
    if (ControlSettings::GetControl(engine) != mode)
        StoredPrefs::setInt(engine, ControlSettings::control, mode);
}

}  // namespace

void ControlSettings::SetTouchControl(Engine& engine) {
    setControl(engine, CTRL_TOUCH);
}

void ControlSettings::SetTiltControl(Engine& engine) {
    setControl(engine, CTRL_TILT);
}

}  // namespace sky

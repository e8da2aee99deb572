#include "customisation/ControlSettings.h"

#include "platform/core/Engine.h"
#include "platform/core/PrefsStore.h"

namespace sky {

int ControlSettings::GetControl(const Engine& engine) {
    const PrefsStore* prefs = engine.prefs();
    return prefs ? prefs->getInt(control, CTRL_TOUCH) : CTRL_TOUCH;
}

}  // namespace sky

#pragma once
// Sets the app's frame rate and, on Android, gives its entry in the recent-apps screen the
// game's name, icon and a dark header, through the bridge to Android's framework objects.
// Anything the bridge throws (on a desktop its first call does, having no Android) ends in
// one log line; the frame rate holds either way, being set first.
#include "platform/core/Component.h"

namespace sky {

class AppStyle : public Component {
public:
    static constexpr int frameRate = 60;  ///< frames per second

    void onStart() override;
};

}  // namespace sky

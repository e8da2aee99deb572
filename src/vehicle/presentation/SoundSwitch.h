#pragma once
// The player's one sound switch, the stored "music" flag: 1 = music and sound effects on,
// 0 = off. It is on when the key is absent, and when the game runs without a store (tests).
#include "platform/core/Engine.h"
#include "platform/core/PrefsStore.h"

namespace sky {

inline constexpr const char* kMusicPrefKey = "music";

inline int playingEnabled(const Engine& engine) {
    const PrefsStore* prefs = engine.prefs();
    return prefs ? prefs->getInt(kMusicPrefKey, 1) : 1;
}

}  // namespace sky

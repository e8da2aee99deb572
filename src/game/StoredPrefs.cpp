/*
 * Passes each typed read and write to the engine's PrefsStore, which is fetched anew on each call,
 * so nothing is cached here. Without a store, reads hand back the caller's default and writes end
 * in a logged warning with the key and value.
 */
#include "game/StoredPrefs.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"

namespace sky {
namespace {

// Takes the value as finished text so the int, float and string writers share one message;
// setString adds quotes first, which keeps an empty string visible in the log.
void notKept(std::string_view key, const std::string& value) {
    Log::warning("stored preferences: no store is open, so \"" + std::string(key) +
                 "\" = " + value + " is not kept");
}

}  // namespace

int StoredPrefs::getInt(const Engine& engine, std::string_view key, int def) {
    const PrefsStore* p = engine.prefs();
    return p ? p->getInt(key, def) : def;
}

void StoredPrefs::setInt(Engine& engine, std::string_view key, int value) {
    if (PrefsStore* p = engine.prefs())
        p->setInt(key, value);
    else
        notKept(key, std::to_string(value));
}

float StoredPrefs::getFloat(const Engine& engine, std::string_view key, float def) {
    const PrefsStore* p = engine.prefs();
    return p ? p->getFloat(key, def) : def;
}

void StoredPrefs::setFloat(Engine& engine, std::string_view key, float value) {
    if (PrefsStore* p = engine.prefs())
        p->setFloat(key, value);
    else
        notKept(key, std::to_string(value));
}

std::string StoredPrefs::getString(const Engine& engine, std::string_view key,
                                   std::string_view def) {
    const PrefsStore* p = engine.prefs();
    // The default is copied into a string of its own, so the result does not depend on the
    // caller's buffer.
    return p ? p->getString(key, def) : std::string(def);
}

void StoredPrefs::setString(Engine& engine, std::string_view key, std::string_view value) {
    if (PrefsStore* p = engine.prefs())
        p->setString(key, value);
    else
        notKept(key, "\"" + std::string(value) + "\"");
}

std::string StoredPrefs::where(const Engine& engine) {
    const PrefsStore* p = engine.prefs();
    return p ? p->path().string() : std::string("the stored preferences");
}

}  // namespace sky

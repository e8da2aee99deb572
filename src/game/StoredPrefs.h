#pragma once
// The player's stored preferences as the game reads and writes them: typed reads with the
// caller's default and writes that go straight through to the durable store. Each key has
// one owner class that holds it as a constant and offers the typed accessors (Levels "C",
// PlayGame "G" and "R", Music "music", ControlSettings "O", Sensitivity "SM", CarColor
// "P1" to "PP", CarText "PT"); everything else goes through those.
//
// An engine without a store (a test rig, a tool) reads the defaults and keeps nothing; a
// write it cannot keep is logged, so it is never lost without a word.
#include <string>
#include <string_view>

namespace sky {

class Engine;

class StoredPrefs {
public:
    static int getInt(const Engine& engine, std::string_view key, int def);
    static void setInt(Engine& engine, std::string_view key, int value);
    static float getFloat(const Engine& engine, std::string_view key, float def);
    static void setFloat(Engine& engine, std::string_view key, float value);
    static std::string getString(const Engine& engine, std::string_view key, std::string_view def);
    static void setString(Engine& engine, std::string_view key, std::string_view value);

    /// Where the store lives, for messages ("the stored preferences" without a store).
    static std::string where(const Engine& engine);
};

}  // namespace sky

#pragma once
// Where the rating prompt sends the player: the game's page in the app store. A setting of
// the build, kept in "settings/rate.json" below the assets root, and opened only through the
// app's link opener (which lets https: links alone leave the game).
#include <string>
#include <vector>

namespace sky {

class Engine;

struct RateSettings {
    std::string storeUrl;  ///< the app's store page

    template <class V>
    void fields(V& v) {
        v("storeUrl", storeUrl);
    }

    static constexpr const char* file = "settings/rate.json";

    /// Reads `path` (relative to the assets root or absolute). False, with reasons naming the
    /// file, when it cannot be read, a field is wrong or no store link is given.
    static bool load(const std::string& path, RateSettings& out, std::vector<std::string>& errors);
    /// Reads the build's settings and opens the store page; false (logged) when the settings
    /// are unusable, the app has no link opener, or the opener refused the link.
    static bool openStorePage(Engine& engine);
};

}  // namespace sky

#pragma once
// Where the interstitial adverts come from: the advert unit and the physical device that is
// announced to the advert network as a test device. Deployment settings, kept in the data
// file "settings/adverts.json" below the assets root, not in code.
#include <string>
#include <vector>

namespace sky {

struct AdvertSettings {
    std::string interstitialUnitId;  ///< the advert unit of the interstitials
    std::string testDeviceId;        ///< 32 hexadecimal digits; empty: none

    template <class V>
    void fields(V& v) {
        v("interstitialUnitId", interstitialUnitId);
        v("testDeviceId", testDeviceId);
    }

    /// The settings file the game reads, relative to the assets root.
    static constexpr const char* file = "settings/adverts.json";

    /// Reads `path`. False, with every reason in `errors` (each naming the file, and the
    /// line and column of a JSON fault), when the file cannot be read or a field is wrong;
    /// `out` is then left as it was. A test device that is not 32 hexadecimal digits is a
    /// warning, and the device is left out.
    static bool load(const std::string& path, AdvertSettings& out, std::vector<std::string>& errors,
                     std::vector<std::string>& warnings);
};

}  // namespace sky

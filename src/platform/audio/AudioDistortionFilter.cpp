/*
 * Keeps the distortion level within 0 - 1 for both the setter and field reading; NaN or infinity
 * becomes 0.5, the default.
 */
#include "platform/audio/AudioDistortionFilter.h"

#include <algorithm>
#include <cmath>

namespace sky {

void AudioDistortionFilter::setDistortionLevel(float level) {
    distortionLevel_ = level;
    sanitize();
}

void AudioDistortionFilter::sanitize() {
    distortionLevel_ =
        std::isfinite(distortionLevel_) ? std::clamp(distortionLevel_, 0.0f, 1.0f) : 0.5f;
}

}  // namespace sky

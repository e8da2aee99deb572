/*
 * Holds the cut-off and resonance within their ranges and turns them into an EFX gain on demand,
 * keeping the last result because the conversion searches for its answer numerically.
 */
#include "platform/audio/AudioLowPassFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMath.h"

namespace sky {

void AudioLowPassFilter::setCutoffFrequency(float hz) {
    cutoffFrequency_ = hz;
    sanitize();
}

void AudioLowPassFilter::setLowpassResonanceQ(float q) {
    lowpassResonanceQ_ = q;
    sanitize();
}

void AudioLowPassFilter::sanitize() {
    cutoffFrequency_ =
        std::isfinite(cutoffFrequency_) ? std::clamp(cutoffFrequency_, 10.0f, 22000.0f) : 5000.0f;
    lowpassResonanceQ_ =
        std::isfinite(lowpassResonanceQ_) ? std::clamp(lowpassResonanceQ_, 1.0f, 10.0f) : 1.0f;
}

float AudioLowPassFilter::efxGainHf() const {
    // Comparing values also catches settings changed by field reading. The cached keys start at
    // -1, outside both ranges, so the first call computes.
    if (cachedCutoff_ != cutoffFrequency_ || cachedQ_ != lowpassResonanceQ_) {
        cachedGainHf_ = audio::efxGainHfForLowPass(cutoffFrequency_, lowpassResonanceQ_);
        cachedCutoff_ = cutoffFrequency_;
        cachedQ_ = lowpassResonanceQ_;
    }
    return cachedGainHf_;
}

}  // namespace sky

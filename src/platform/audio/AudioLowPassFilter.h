#pragma once
// Low-pass filter on an audio source's object (that source only) or on the listener's
// object (everything heard). EFX has no cut-off frequency, so the settings are turned into
// the EFX low-pass gain that comes closest (see AudioMath.h).
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace sky {

class AudioLowPassFilter final : public Component {
public:
    float cutoffFrequency() const { return cutoffFrequency_; }  ///< Hz
    void setCutoffFrequency(float hz);
    float lowpassResonanceQ() const { return lowpassResonanceQ_; }
    void setLowpassResonanceQ(float q);

    /// AL_LOWPASS_GAINHF for the current settings (computed once per change).
    float efxGainHf() const;

    template <class V>
    void fields(V& v) {
        v("cutoffFrequency", cutoffFrequency_);
        v("lowpassResonanceQ", lowpassResonanceQ_);
        if constexpr (V::reading) sanitize();
    }

private:
    void sanitize();

    float cutoffFrequency_ = 5000.0f;  ///< Hz, 10 - 22000
    float lowpassResonanceQ_ = 1.0f;   ///< 1 - 10
    mutable float cachedCutoff_ = -1.0f;
    mutable float cachedQ_ = -1.0f;
    mutable float cachedGainHf_ = 1.0f;
};

}  // namespace sky

#pragma once
// Distortion on an audio source's object (that source only) or on the listener's object
// (everything heard). Played through an EFX distortion effect; see AudioSystem.h for what
// that does to direction.
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace sky {

class AudioDistortionFilter : public Component {
public:
    float distortionLevel() const { return distortionLevel_; }
    void setDistortionLevel(float level);

    template <class V>
    void fields(V& v) {
        v("distortionLevel", distortionLevel_);
        if constexpr (V::reading) sanitize();
    }

private:
    void sanitize();

    float distortionLevel_ = 0.5f;  ///< 0 (clean) - 1
};

}  // namespace sky

// Ogg Vorbis clips, as the clip loader decodes them: each input as it is, and with its page
// checksums made good so that its mutations reach the Vorbis decoder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/audio/AudioClip.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sky::fuzz::quietEngine();
    return 0;
}

namespace {

void decodeClip(const std::uint8_t* data, std::size_t size) {
    std::string error;
    sky::AudioClipPtr clip = sky::AudioClip::decode("fuzz", data, size, &error);
    if (!clip) {
        sky::fuzz::require(!error.empty(), "a refused clip says why");
        return;
    }
    sky::fuzz::require(clip->channels() == 1 || clip->channels() == 2, "mono or stereo");
    sky::fuzz::require(clip->frequency() >= 1000 && clip->frequency() <= 192000, "rate in range");
    sky::fuzz::require(clip->sampleFrames() > 0, "at least one frame");
    sky::fuzz::require(clip->length() <= sky::AudioClip::kMaxSeconds, "within the length cap");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    decodeClip(data, size);
    const std::vector<std::uint8_t> resealed = sky::fuzz::resealOggPages(data, size);
    decodeClip(resealed.data(), resealed.size());
    return 0;
}

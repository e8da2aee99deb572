// WAV clips: the game's own RIFF/WAVE reader, directly and as the clip loader uses it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sky::fuzz::quietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sky::WavData wav;
    std::string error;
    if (sky::decodeWav(data, size, wav, error)) {
        sky::fuzz::require(wav.channels > 0, "a decoded WAV has channels");
        // The modulo needs the check above to come first: with zero channels it would divide by
        // zero.
        sky::fuzz::require(wav.samples.size() % static_cast<std::size_t>(wav.channels) == 0,
                           "a decoded WAV holds whole frames");
    } else {
        sky::fuzz::require(!error.empty(), "a refused WAV says why");
    }
    // Runs on refused input too, so the clip loader's own handling of bad bytes is exercised.
    // `error` may still hold the first reader's message at this point, so nothing is asked of it
    // after the call.
    sky::AudioClipPtr clip = sky::AudioClip::decode("fuzz", data, size, &error);
    if (clip) {
        sky::fuzz::require(clip->channels() == 1 || clip->channels() == 2, "mono or stereo");
        sky::fuzz::require(clip->length() <= sky::AudioClip::kMaxSeconds, "within the length cap");
    }
    return 0;
}

#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/audio/AudioClips.h"
#include "platform/audio/WavFile.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace sky {

namespace {

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

bool validLayout(std::size_t sampleCount, int channels, int frequency, std::string* error) {
    if (channels != 1 && channels != 2) {
        setError(error, std::to_string(channels) + " channels (only mono and stereo are played)");
        return false;
    }
    if (frequency < 1000 || frequency > 192000) {
        setError(error, "sample rate " + std::to_string(frequency) + " Hz is out of range");
        return false;
    }
    std::size_t frames = sampleCount / static_cast<std::size_t>(channels);
    if (frames == 0 || sampleCount % static_cast<std::size_t>(channels) != 0) {
        setError(error, "no whole sample frames");
        return false;
    }
    if (static_cast<double>(frames) / frequency > AudioClip::kMaxSeconds) {
        setError(error,
                 "longer than " + std::to_string(static_cast<int>(AudioClip::kMaxSeconds)) + " s");
        return false;
    }
    return true;
}

std::int16_t toPcm16(float s) {
    if (!std::isfinite(s)) return 0;
    return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::build(std::string name, std::vector<std::int16_t> samples,
                                            int channels, int frequency, std::string* error) {
    if (!validLayout(samples.size(), channels, frequency, error)) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->samples_ = std::move(samples);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    return clip;
}

AudioClipPtr AudioClip::fromPcm(std::string name, std::vector<std::int16_t> samples, int channels,
                                int frequency, std::string* error) {
    return build(std::move(name), std::move(samples), channels, frequency, error);
}

AudioClipPtr AudioClip::fromFloats(std::string name, std::span<const float> samples, int channels,
                                   int frequency, std::string* error) {
    std::vector<std::int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), toPcm16);
    return fromPcm(std::move(name), std::move(pcm), channels, frequency, error);
}

AudioClipPtr AudioClip::decode(std::string name, const std::uint8_t* bytes, std::size_t size,
                               std::string* error) {
    return decodeImage(std::move(name), bytes, size, error);
}

std::shared_ptr<AudioClip> AudioClip::decodeImage(std::string name, const std::uint8_t* bytes,
                                                  std::size_t size, std::string* error) {
    if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0) {
        if (size > static_cast<std::size_t>(0x7FFFFFFF)) {
            setError(error, "Ogg file is too large");
            return nullptr;
        }
        int channels = 0, rate = 0;
        short* decoded = nullptr;
        int frames =
            stb_vorbis_decode_memory(bytes, static_cast<int>(size), &channels, &rate, &decoded);
        if (frames < 0 || !decoded) {
            std::free(decoded);
            setError(error, "not a readable Ogg Vorbis stream");
            return nullptr;
        }
        std::vector<std::int16_t> pcm(decoded, decoded + static_cast<std::size_t>(frames) *
                                                             static_cast<std::size_t>(channels));
        std::free(decoded);
        return build(std::move(name), std::move(pcm), channels, rate, error);
    }
    if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0) {
        WavData wav;
        std::string why;
        if (!decodeWav(bytes, size, wav, why)) {
            setError(error, why);
            return nullptr;
        }
        std::vector<std::int16_t> pcm(wav.samples.size());
        std::transform(wav.samples.begin(), wav.samples.end(), pcm.begin(), toPcm16);
        return build(std::move(name), std::move(pcm), wav.channels, wav.frequency, error);
    }
    setError(error, "neither a WAV nor an Ogg Vorbis file");
    return nullptr;
}

AudioClipPtr AudioClip::load(const std::string& path, std::string* error) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!readFileBytes(path, bytes, why)) {
        setError(error, why);
        return nullptr;
    }
    std::string decodeError;
    std::shared_ptr<AudioClip> clip = decodeImage(std::filesystem::path(path).stem().string(),
                                                  bytes.data(), bytes.size(), &decodeError);
    if (!clip) {
        setError(error, path + ": " + decodeError);
        return nullptr;
    }
    clip->sourcePath_ = path;
    return clip;
}

void jsonRead(const Json& j, AudioClipPtr& clip, ReadContext& ctx) {
    if (j.is_null()) {
        clip.reset();
        return;
    }
    if (!j.is_string()) {
        ctx.error("expected an audio clip name or path (a string) or null, found " +
                  std::string(j.type_name()));
        return;
    }
    std::string why;
    AudioClipPtr found = AudioClips::find(j.get<std::string>(), &why);
    if (!found) {
        ctx.error(why);
        return;
    }
    clip = std::move(found);
}

Json jsonWrite(const AudioClipPtr& clip, WriteContext&) {
    if (!clip) return nullptr;
    // Library clips are written by name, so a scene file does not depend on where the
    // generated sounds were built.
    if (AudioClips::isLibraryClip(clip)) return clip->name();
    if (!clip->sourcePath().empty()) return clip->sourcePath();
    return clip->name();
}

}  // namespace sky

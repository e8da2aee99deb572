#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/audio/AudioClips.h"
#include "platform/audio/WavFile.h"
#include "platform/core/FileRead.h"
#include "platform/core/SceneFile.h"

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

namespace {

/// Where a data file's clip path is looked up: the assets roots, then the folders holding
/// the sound library's folders (the build's generated assets among them).
std::vector<std::string> clipRoots() {
    std::vector<std::string> roots = assetRoots();
    for (const std::string& folder : AudioClips::searchFolders()) {
        std::string root = std::filesystem::path(folder).parent_path().string();
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(std::move(root));
    }
    return roots;
}

bool isLibraryName(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

}  // namespace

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
    const std::string& name = j.get_ref<const std::string&>();
    std::string why;
    AudioClipPtr found;
    if (isLibraryName(name)) {
        found = AudioClips::find(name, &why);
    } else if (name.find_first_of("/\\.") != std::string::npos) {
        // A file: named below the assets root and found only there, whatever the name says.
        std::string file;
        if (findAssetFile(clipRoots(), name, file, &why) != AssetLookup::Found) {
            ctx.error("sound file " + quotedText(name) + ": " + why);
            return;
        }
        found = AudioClips::find(file, &why);
    } else {
        ctx.error(
            "expected a sound library name (letters, digits, '_' and '-') or a file path "
            "below the assets root, found " +
            quotedText(name));
        return;
    }
    if (!found) {
        ctx.error(why);
        return;
    }
    clip = std::move(found);
}

Json jsonWrite(const AudioClipPtr& clip, WriteContext&) {
    if (!clip) return nullptr;
    // Library clips are written by name, so a scene file does not depend on where the
    // generated sounds were built; files by their name below the assets root, as they are
    // read back.
    if (AudioClips::isLibraryClip(clip)) return clip->name();
    if (!clip->sourcePath().empty()) {
        std::string name = assetNameOf(clipRoots(), clip->sourcePath());
        return name.empty() ? clip->sourcePath() : name;
    }
    return clip->name();
}

}  // namespace sky

#pragma once
// A sound held in memory as 16-bit samples: decoded from a WAV or Ogg Vorbis file, or made
// in code. Clips are shared and immutable; sources keep them alive while they play.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace sky {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    /// From interleaved 16-bit samples. Null (and `error` set) for a bad layout: 1 or 2
    /// channels, 1000 to 192000 Hz, at least one whole frame.
    static AudioClipPtr fromPcm(std::string name, std::vector<std::int16_t> samples, int channels,
                                int frequency, std::string* error = nullptr);
    /// From interleaved float samples in [-1, 1] (clipped).
    static AudioClipPtr fromFloats(std::string name, std::span<const float> samples, int channels,
                                   int frequency, std::string* error = nullptr);
    /// Decodes a WAV or Ogg Vorbis image (told apart by content, not by name). Anything else,
    /// and a damaged, over-long or more than two-channel file, is refused with the reason.
    static AudioClipPtr decode(std::string name, const std::uint8_t* bytes, std::size_t size,
                               std::string* error = nullptr);
    /// Loads a file; the clip is named after the file without folder and extension.
    static AudioClipPtr load(const std::string& path, std::string* error = nullptr);

    const std::string& name() const { return name_; }
    /// The file it came from; empty for clips made in code.
    const std::string& sourcePath() const { return sourcePath_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }  ///< Hz
    int sampleFrames() const {
        return static_cast<int>(samples_.size() / static_cast<std::size_t>(channels_));
    }
    float length() const { return static_cast<float>(sampleFrames()) / frequency_; }  ///< s
    const std::vector<std::int16_t>& samples() const { return samples_; }

    /// Longest clip accepted (s): the game's longest is its level music at 90 s, and the cap
    /// keeps a damaged or hostile file from asking for gigabytes of samples.
    static constexpr double kMaxSeconds = 300.0;

private:
    AudioClip() = default;
    static std::shared_ptr<AudioClip> build(std::string name, std::vector<std::int16_t> samples,
                                            int channels, int frequency, std::string* error);
    static std::shared_ptr<AudioClip> decodeImage(std::string name, const std::uint8_t* bytes,
                                                  std::size_t size, std::string* error);

    std::string name_;
    std::string sourcePath_;
    std::vector<std::int16_t> samples_;
    int channels_ = 1;
    int frequency_ = 22050;
};

/// A clip field in a scene or settings file is a clip name from the sound library
/// ("engine_loop") or a file path; null means no clip.
void jsonRead(const Json& j, AudioClipPtr& clip, ReadContext& ctx);
Json jsonWrite(const AudioClipPtr& clip, WriteContext& ctx);

}  // namespace sky

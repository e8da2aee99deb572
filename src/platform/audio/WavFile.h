#pragma once
// RIFF/WAVE reading and writing. Reads integer PCM (8, 16, 24, 32 bits), IEEE float (32,
// 64 bits) and the extensible header that OpenAL Soft's file writer uses; writes 16-bit PCM.
// Nothing here depends on the rest of the engine, so the sound generator links this file
// on its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sky {

struct WavData {
    int channels = 0;
    int frequency = 0;           ///< Hz
    std::vector<float> samples;  ///< interleaved, full scale = [-1, 1]

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    /// One channel's samples.
    std::vector<float> channel(int index) const;
};

/// Decodes a WAV image. On failure returns false and says what is wrong in `error`.
/// A data chunk whose size field is 0 or runs past the end (a writer that was never
/// closed) is read up to the end of the image.
bool decodeWav(const std::uint8_t* bytes, std::size_t size, WavData& out, std::string& error);
bool readWavFile(const std::string& path, WavData& out, std::string& error);

/// Writes interleaved samples as 16-bit PCM (rounded, clipped to full scale).
bool writeWav16(const std::string& path, const float* samples, std::size_t frames, int channels,
                int frequency, std::string& error);

/// Whole file as bytes; false with a message naming the file when it cannot be read or
/// is larger than `maxBytes`.
bool readFileBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string& error,
                   std::size_t maxBytes = std::size_t{512} << 20);

}  // namespace sky

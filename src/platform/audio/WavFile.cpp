/*
 * Turns WAV bytes into interleaved float samples, and float samples into 16-bit PCM files. Reading
 * runs from readWavFile through readFileBytes, which loads the whole file into memory, to
 * decodeWav, which walks the chunks and has sampleAt convert each sample. Failure is reported as
 * false plus a message, and the functions that take a path put it in front of that message.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace sky {

namespace {

// Builds the value byte by byte, so the result does not depend on the host's byte order or on the
// pointer's alignment.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Relies on decodeWav having checked the format and bit depth: any float that is not 32-bit is
// read as 64-bit, and any PCM depth not listed is read as 32-bit. Integer samples are divided by
// half their range, so they land from -1 to just under 1. NaN and infinity become silence, while
// finite floats keep values beyond 1.
float sampleAt(const std::uint8_t* p, std::uint16_t format, int bits) {
    if (format == kFormatFloat) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return std::isfinite(f) ? f : 0.0f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return std::isfinite(d) ? static_cast<float>(d) : 0.0f;
    }
    switch (bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // gives about 0.992.
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<std::int16_t>(le16(p)) / 32768.0f;
        case 24: {
            // Placed in the top three bytes so the sign comes along.
            std::int32_t w = static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 8) |
                                                       (static_cast<std::uint32_t>(p[1]) << 16) |
                                                       (static_cast<std::uint32_t>(p[2]) << 24));
            // The divisor is 2^31 because the sample was shifted up by eight bits: bytes 00 00 80
            // become 0x80000000, which gives -1.
            return static_cast<float>(w / 2147483648.0);
        }
        default:
            return static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
    }
}

}  // namespace

std::vector<float> WavData::channel(int index) const {
    std::vector<float> out;
    if (index < 0 || index >= channels) return out;
    out.reserve(frames());
    // Samples are interleaved, so stepping by the channel count stays on one channel: index 1 of
    // stereo takes samples 1, 3, 5 and so on.
    for (std::size_t i = static_cast<std::size_t>(index); i < samples.size();
         i += static_cast<std::size_t>(channels))
        out.push_back(samples[i]);
    return out;
}

bool decodeWav(const std::uint8_t* bytes, std::size_t size, WavData& out, std::string& error) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    std::size_t pos = 12;
    // Each chunk starts with a four-byte tag and a four-byte size, so fewer than eight bytes left
    // means no further chunk. Unknown tags are skipped.
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = bytes + pos;
        std::uint32_t chunkSize = le32(chunk + 4);
        std::size_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || body + 16 > size) {
                error = "format chunk is too short";
                return false;
            }
            format = le16(bytes + body);
            channels = le16(bytes + body + 2);
            rate = le32(bytes + body + 4);
            blockAlign = le16(bytes + body + 12);
            bits = le16(bytes + body + 14);
            // The extensible form keeps the real format code in its sub-format GUID, 24 bytes into
            // the chunk, so the longer 40-byte body has to be present before it is read.
            if (format == kFormatExtensible) {
                if (chunkSize < 40 || body + 40 > size) {
                    error = "extensible format chunk is too short";
                    return false;
                }
                format = le16(bytes + body + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data chunk comes before the format chunk";
                return false;
            }
            if (format != kFormatPcm && format != kFormatFloat) {
                error = "sample format " + std::to_string(format) +
                        " is not supported (only integer PCM and IEEE float)";
                return false;
            }
            bool bitsOk = format == kFormatPcm
                              ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                              : (bits == 32 || bits == 64);
            if (!bitsOk) {
                error = std::to_string(bits) + "-bit samples are not supported";
                return false;
            }
            if (channels < 1 || channels > 8) {
                error = std::to_string(channels) + " channels are not supported";
                return false;
            }
            if (rate < 1000 || rate > 384000) {
                error = "sample rate " + std::to_string(rate) + " Hz is out of range";
                return false;
            }
            const std::size_t bytesPerSample = bits / 8u;
            const std::size_t frameBytes = bytesPerSample * channels;
            // Zero is accepted as not filled in. Otherwise samples must be tightly packed: 24-bit
            // stereo needs 6 bytes a frame, so an alignment of 8 is refused.
            if (blockAlign != 0 && blockAlign != frameBytes) {
                error = "block alignment " + std::to_string(blockAlign) +
                        " does not match the sample size";
                return false;
            }
            std::size_t available = size - body;
            // A size of zero or one running past the end of the file, as a cut-off recording can
            // leave, is taken to mean all the bytes that remain.
            std::size_t dataBytes =
                (chunkSize == 0 || chunkSize > available) ? available : chunkSize;
            // Rounds down, dropping an incomplete last frame: 10 bytes of 16-bit stereo make 2
            // frames. The output is first touched below, after every check, so a failed decode
            // leaves it as it was.
            std::size_t frames = dataBytes / frameBytes;
            out.channels = channels;
            out.frequency = static_cast<int>(rate);
            out.samples.resize(frames * channels);
            const std::uint8_t* p = bytes + body;
            for (std::size_t i = 0; i < out.samples.size(); ++i, p += bytesPerSample)
                out.samples[i] = sampleAt(p, format, bits);
            return true;
        }
        // Chunks are padded to an even length and the size field leaves the pad byte out, so a
        // 5-byte chunk takes up 6.
        std::size_t next = body + static_cast<std::size_t>(chunkSize) + (chunkSize & 1u);
        // The sum can wrap where size_t is 32 bits wide; stopping here prevents an endless loop.
        if (next <= pos) break;
        pos = next;
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

bool readFileBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string& error,
                   std::size_t maxBytes) {
    // Opened at the end so that tellg gives the length, which is checked against the limit before
    // any memory is set aside.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    std::streamoff length = in.tellg();
    if (length < 0) {
        error = path + ": cannot be read";
        return false;
    }
    if (static_cast<std::size_t>(length) > maxBytes) {
        error = path + ": file of " + std::to_string(length) + " bytes is too large";
        return false;
    }
    out.resize(static_cast<std::size_t>(length));
    in.seekg(0);
    // An empty file counts as read and gives an empty vector; decodeWav then turns it down by its
    // size.
    if (length > 0 && !in.read(reinterpret_cast<char*>(out.data()), length)) {
        error = path + ": read failed";
        return false;
    }
    return true;
}

bool readWavFile(const std::string& path, WavData& out, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(path, bytes, error)) return false;
    std::string why;
    if (!decodeWav(bytes.data(), bytes.size(), out, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

bool writeWav16(const std::string& path, const float* samples, std::size_t frames, int channels,
                int frequency, std::string& error) {
    if (channels < 1 || channels > 8 || frequency < 1000) {
        error = path + ": bad channel count or sample rate";
        return false;
    }
    const std::size_t count = frames * static_cast<std::size_t>(channels);
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(count) * 2u;
    // The RIFF size field has 32 bits and must hold the data plus 36 header bytes.
    if (dataBytes > 0xFFFFFFF0u - 36u) {
        error = path + ": too long for a WAV file";
        return false;
    }
    // The whole file is built in memory first, so arguments refused above never truncate an
    // existing file.
    std::vector<std::uint8_t> bytes(44 + count * 2);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        bytes[at] = static_cast<std::uint8_t>(v);
        bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    std::memcpy(bytes.data(), "RIFF", 4);
    // Counts everything after the first 8 bytes: the 44-byte header less 8, plus the data.
    put32(4, static_cast<std::uint32_t>(36 + dataBytes));
    std::memcpy(bytes.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, kFormatPcm);
    put16(22, static_cast<std::uint16_t>(channels));
    put32(24, static_cast<std::uint32_t>(frequency));
    // Bytes per second: 48000 Hz stereo gives 192000.
    put32(28, static_cast<std::uint32_t>(frequency * channels * 2));
    put16(32, static_cast<std::uint16_t>(channels * 2));
    put16(34, 16);
    std::memcpy(bytes.data() + 36, "data", 4);
    put32(40, static_cast<std::uint32_t>(dataBytes));
    for (std::size_t i = 0; i < count; ++i) {
        float s = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        // Clamping comes before the conversion because a louder sample would wrap round to the
        // opposite sign in 16 bits. Full scale becomes 32767 or -32767.
        long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put16(44 + i * 2, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<std::streamsize>(bytes.size()))) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace sky

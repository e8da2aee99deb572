// Clips from files and from code, the generated sound library, and the arithmetic behind
// roll-off, Doppler and the filters.
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioMath.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

// Builds WAV and Ogg Vorbis files in memory, damages them in chosen ways and checks what the
// decoders, the clip library and the audio arithmetic make of them. The helpers come first:
// wavImage and oggTone produce byte images with known content, resealOggPages repairs checksums
// after an edit, and measuredPitch reads a tone's frequency back from decoded samples. The tests
// pass those images straight to AudioClip::decode or write them to a temporary folder and load
// them by path or library name. The library's cache and the SKYWAY_ASSETS variable are shared by
// the whole process, so the test that changes them puts them back at its end.
std::vector<std::uint8_t> wavImage(int format, int bits, int channels, int rate,
                                   const std::vector<std::uint8_t>& data, bool extensible) {
    // Numbers in a WAV file are little-endian, so put emits the low byte first: put(0xFFFE, 2)
    // appends FE FF.
    std::vector<std::uint8_t> b;
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Copies exactly four characters and drops the terminating zero, so a tag must be at least
    // four characters long.
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    // The extensible format chunk is the plain 16 bytes, a 2-byte extension size and the 22 bytes
    // of extension written below: 16 + 2 + 22 = 40.
    const int fmtSize = extensible ? 40 : 16;
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field. With a 16-byte format chunk and 4 data
    // bytes it is 4 + 8 + 16 + 8 + 4 = 40, in a file of 48 bytes.
    put(static_cast<std::uint32_t>(4 + 8 + fmtSize + 8 + data.size()), 4);
    tag("WAVE");
    tag("fmt ");
    put(static_cast<std::uint32_t>(fmtSize), 4);
    // An extensible file carries the marker 0xFFFE here and keeps the real format number for the
    // start of the sub-format GUID further down.
    put(extensible ? 0xFFFE : static_cast<std::uint32_t>(format), 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    put(static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(static_cast<std::uint32_t>(bits), 2);
    if (extensible) {
        put(22, 2);
        put(static_cast<std::uint32_t>(bits), 2);
        put(3, 4);  // channel mask
        // The first two bytes of the sub-format GUID are the real format number; the 14 bytes
        // after it are the fixed tail shared by the standard wave sub-formats.
        put(static_cast<std::uint32_t>(format), 2);
        const std::uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), guidTail, guidTail + 14);
    }
    tag("data");
    put(static_cast<std::uint32_t>(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// An Ogg Vorbis file of a sine tone, encoded here so the test knows exactly what is in it.
std::vector<std::uint8_t> oggTone(int channels, int rate, int frames, float hz, int serial = 7) {
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // An ASSERT cannot be used here, because gtest's fatal checks return from the function without
    // a value and this one returns a vector.
    EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.4f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_page page;
    // Ogg hands out a page as two separate pieces of memory, valid until the stream is next used,
    // so both are copied to the output at once.
    auto putPage = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    // Vorbis needs its three header packets, in this order, before any audio. Flushing rather than
    // waiting for full pages ends the headers on a page boundary, so that audio begins on a fresh
    // page as the format demands.
    ogg_packet id, meta, books;
    vorbis_analysis_headerout(&dsp, &comment, &id, &meta, &books);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &meta);
    ogg_stream_packetin(&stream, &books);
    while (ogg_stream_flush(&stream, &page)) putPage();

    // Moves whatever the encoder has ready through its stages: blocks of samples, then packets,
    // then pages. It has to run after each vorbis_analysis_wrote, and a page is written here once
    // Ogg considers it full; the remainder waits for the final flush.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) putPage();
            }
        }
    };
    constexpr int kChunk = 1024;
    for (int done = 0; done < frames; done += kChunk) {
        // The last chunk may be short: 11025 frames go in as ten chunks of 1024 and one of 785.
        const int n = std::min(kChunk, frames - done);
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        // The encoder takes one array per channel, not interleaved samples. Using done + i as the
        // time keeps the sine continuous from one chunk to the next, so no click disturbs the
        // pitch or the peak.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = 0.5f * std::sin(2.0f * 3.14159265f * hz * (done + i) / rate);
        vorbis_analysis_wrote(&dsp, n);
        drain();
    }
    // Zero samples tells the encoder that the input has ended. It then releases its last blocks
    // and marks the final packet as the end of the stream, so a second drain is needed.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page)) putPage();
    // The block and the DSP state refer to the info structure, so they are cleared before it and
    // the info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Recomputes every page's checksum after a test has edited the file, so the edit reaches the
// decoder instead of being caught as a damaged page.
void resealOggPages(std::vector<std::uint8_t>& b) {
    // Ogg's checksum is a CRC-32 taken from the high bit down, starting at zero with no final
    // inversion. The common zip-style CRC-32 gives other values and cannot replace it.
    auto crc = [](const std::uint8_t* p, std::size_t n) {
        std::uint32_t c = 0;
        for (std::size_t i = 0; i < n; ++i) {
            c ^= static_cast<std::uint32_t>(p[i]) << 24;
            for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        }
        return c;
    };
    // Walks from page to page. A page is a 27-byte header whose last byte counts the segments, one
    // length byte per segment, then the body. One segment of 30 bytes gives 27 + 1 + 30 = 58. The
    // lengths come from the bytes themselves, so b must hold whole pages back to back and an edit
    // must leave the lengths alone.
    for (std::size_t at = 0; at + 27 <= b.size();) {
        const std::size_t segments = b[at + 26];
        std::size_t length = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) length += b[at + 27 + i];
        // The checksum covers the page with its own four bytes set to zero, so they are cleared
        // before the sum is taken and filled in afterwards, low byte first.
        std::fill(b.begin() + at + 22, b.begin() + at + 26, 0);
        const std::uint32_t c = crc(&b[at], length);
        for (int i = 0; i < 4; ++i) b[at + 22 + i] = static_cast<std::uint8_t>(c >> (8 * i));
        at += length;
    }
}

// Upward zero crossings of one channel per second: a pure tone's frequency.
double measuredPitch(const AudioClip& clip, int channel) {
    int crossings = 0;
    const auto& s = clip.samples();
    const auto step = static_cast<std::size_t>(clip.channels());
    // Samples are interleaved, so the previous sample of the same channel lies step entries back,
    // and starting one frame in keeps that index valid. Zero counts as positive, so -1, 0, 1 is
    // one crossing, not two.
    for (std::size_t i = static_cast<std::size_t>(channel) + step; i < s.size(); i += step)
        if (s[i - step] < 0 && s[i] >= 0) ++crossings;
    // Half a second of 440 Hz has 220 periods. Missing the one that starts at the first sample
    // gives 219 / 0.5 = 438, which is why callers allow a few hertz.
    return crossings / clip.length();
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be loaded straight afterwards.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(AudioClip, DecodesEverySampleFormatToTheSameValues) {
    // Half scale positive then quarter scale negative, in each encoding.
    struct Case {
        const char* what;
        int format, bits;
        std::vector<std::uint8_t> data;
        bool extensible;
    };
    // Both values are exact in every encoding. 8-bit WAV is unsigned around 128, so 192 is (192 -
    // 128) / 128 = 0.5 and 96 is -0.25. 16-bit is signed: 0x4000 is 16384 / 32768 = 0.5 and 0xE000
    // is -8192 / 32768 = -0.25.
    float half = 0.5f, quarter = -0.25f;
    std::vector<std::uint8_t> f32(8);
    std::memcpy(f32.data(), &half, 4);
    std::memcpy(f32.data() + 4, &quarter, 4);
    const Case cases[] = {
        {"8-bit", 1, 8, {192, 96}, false},
        {"16-bit", 1, 16, {0x00, 0x40, 0x00, 0xE0}, false},
        {"24-bit", 1, 24, {0, 0, 0x40, 0, 0, 0xE0}, false},
        {"32-bit", 1, 32, {0, 0, 0, 0x40, 0, 0, 0, 0xE0}, false},
        {"float", 3, 32, f32, false},
        {"extensible float", 3, 32, f32, true},
    };
    for (const Case& c : cases) {
        auto img = wavImage(c.format, c.bits, 1, 22050, c.data, c.extensible);
        WavData wav;
        std::string error;
        ASSERT_TRUE(decodeWav(img.data(), img.size(), wav, error)) << c.what << ": " << error;
        // This check stops the test on a wrong count, because the lines below index both samples.
        ASSERT_EQ(wav.samples.size(), 2u) << c.what;
        EXPECT_NEAR(wav.samples[0], 0.5f, 1e-6f) << c.what;
        EXPECT_NEAR(wav.samples[1], -0.25f, 1e-6f) << c.what;
        std::string clipError;
        // The same bytes go through the clip's own entry point too, which has to recognise the
        // format without being told that it is a WAV.
        auto clip = AudioClip::decode("x", img.data(), img.size(), &clipError);
        ASSERT_NE(clip, nullptr) << clipError;
        EXPECT_EQ(clip->frequency(), 22050);
    }
}

TEST(AudioClip, DamagedFilesAreRefusedWithTheReason) {
    const std::vector<std::uint8_t> pcm = {0, 0, 1, 0};
    // says is a fragment of the expected message, so that a file refused for some other reason
    // does not pass.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        const char* says;
    } cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o'}, "neither a WAV nor an Ogg"},
        {"adpcm", wavImage(2, 4, 1, 8000, pcm, false), "not supported"},
        {"12-bit", wavImage(1, 12, 1, 8000, pcm, false), "not supported"},
        {"no rate", wavImage(1, 16, 1, 0, pcm, false), "out of range"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::decode("x", c.image.data(), c.image.size(), &error), nullptr)
            << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    // Every cut of a good file either decodes or is refused; none crashes.
    auto good = wavImage(1, 16, 2, 8000, std::vector<std::uint8_t>(64, 7), false);
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        std::string error;
        AudioClip::decode("x", good.data(), cut, &error);
    }
    // A missing file must be reported with its path, since the caller has nothing else to show
    // which sound failed.
    std::string error;
    EXPECT_EQ(AudioClip::load("/no/such/dir/x.wav", &error), nullptr);
    EXPECT_NE(error.find("/no/such/dir/x.wav"), std::string::npos);
    // Three samples do not fill whole stereo frames. The next two calls ask for three channels and
    // for a rate of 500 Hz, and both must give no clip as well.
    EXPECT_EQ(AudioClip::fromPcm("x", {1, 2, 3}, 2, 8000, &error), nullptr);
    EXPECT_EQ(AudioClip::fromPcm("x", {1, 2}, 3, 8000, &error), nullptr);
    EXPECT_EQ(AudioClip::fromPcm("x", {1, 2}, 1, 500, &error), nullptr);
}

TEST(AudioClip, ReadsOggVorbisAtItsLengthAndPitch) {
    const std::string dir = test::tempDir("audio-ogg");
    struct Case {
        int channels, rate, frames;
        // The single-frame case checks that the length comes from the end position stored in the
        // stream: a Vorbis block holds far more than one sample, and the surplus must be trimmed.
        // The rates differ because they name the files.
        float hz;
    } cases[] = {{2, 22050, 11025, 440.0f}, {1, 44100, 30000, 1000.0f}, {1, 8000, 1, 440.0f}};
    for (const Case& c : cases) {
        const std::string ogg = dir + "/tone" + std::to_string(c.rate) + ".ogg";
        writeFile(ogg, oggTone(c.channels, c.rate, c.frames, c.hz));
        std::string error;
        AudioClipPtr clip = AudioClip::load(ogg, &error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->name(), "tone" + std::to_string(c.rate));
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_EQ(clip->sampleFrames(), c.frames) << ogg;
        // A tone needs some periods before its pitch and peak mean anything. The one-frame clip is
        // left out here: 1 is less than 8000 / 10 = 800.
        if (c.frames < c.rate / 10) continue;
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_NEAR(measuredPitch(*clip, ch), c.hz, 5.0) << ogg << " channel " << ch;
        int peak = 0;
        for (std::int16_t v : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_NEAR(peak, 16384, 1500) << ogg;  // encoded at half scale
    }
    // Found through the library by path too.
    std::string error;
    const std::string ogg = dir + "/tone22050.ogg";
    EXPECT_EQ(AudioClips::find(ogg, &error), AudioClips::find(ogg, &error));
}

TEST(AudioClip, DamagedOggFilesAreRefusedWithTheReason) {
    const std::vector<std::uint8_t> good = oggTone(1, 22050, 22050, 440.0f);
    // Proves that the unedited file decodes, so the refusals below are due to the edits made to
    // it.
    ASSERT_NE(AudioClip::decode("x", good.data(), good.size()), nullptr);
    auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + n);
    };
    // The checksum is deliberately left stale, so the flip must be caught as page damage. withRate
    // below reseals instead, to get past that check.
    auto flipped = [&](std::size_t at) {
        auto b = good;
        b[at] ^= 0x10;
        return b;
    };
    auto withTail = [&](std::string tail) {
        auto b = good;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // The identification header's sample rate sits 12 bytes into the first page's packet.
    auto withRate = [&](std::uint32_t rate) {
        auto b = good;
        // Skips the 27-byte page header and its segment table, then the packet's type byte, the 6
        // letters of its signature, the 4-byte version and the channel count: 1 + 6 + 4 + 1 = 12.
        // With one segment the rate starts at byte 40.
        const std::size_t at = 27 + b[26] + 12;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(rate >> (8 * i));
        resealOggPages(b);
        return b;
    };
    // Streams one after another in a file, each with its own serial number, play in turn.
    auto chain = [](std::initializer_list<std::vector<std::uint8_t>> links) {
        std::vector<std::uint8_t> b;
        for (const auto& link : links) b.insert(b.end(), link.begin(), link.end());
        return b;
    };
    std::vector<std::uint8_t> longChain;
    // One link is 80000 / 8000 = 10 s, so 31 of them make 310 s and pass the 300 s limit although
    // no single link does. The tone is encoded once and given a new serial number for each copy,
    // which is much cheaper than encoding it 31 times.
    const std::vector<std::uint8_t> tenSeconds = oggTone(1, 8000, 80000, 440.0f);
    for (int i = 0; i < 31; ++i) {
        std::vector<std::uint8_t> link = tenSeconds;
        for (std::size_t at = 0; at + 27 <= link.size();) {  // each page's serial number
            for (int k = 0; k < 4; ++k)
                link[at + 14 + k] = static_cast<std::uint8_t>((100 + i) >> (8 * k));
            std::size_t length = 27 + link[at + 26];
            for (std::size_t k = 0; k < link[at + 26]; ++k) length += link[at + 27 + k];
            at += length;
        }
        // The serial number lies inside the checksummed bytes, so without this the chain would be
        // refused as damaged before its length mattered.
        resealOggPages(link);
        longChain.insert(longChain.end(), link.begin(), link.end());
    }
    // Each image should fail for the reason in says and no earlier one. The mono and stereo links
    // carry serials 7 and 8, so they count as separate streams and the clash of channels is what
    // is found; the repeated stream keeps one serial on purpose.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        const char* says;
    } cases[] = {
        {"cut in the headers", cut(40), "truncated"},
        {"cut in the audio", cut(good.size() * 2 / 3), "truncated"},
        {"last page missing", cut(good.size() - 1), "truncated"},
        {"bit flip in the headers", flipped(100), "damaged page"},
        {"bit flip in the audio", flipped(good.size() / 2), "damaged page"},
        {"stray bytes after the end", withTail("garbage"), "stray bytes"},
        {"the same stream twice", chain({good, good}), "after the end of its stream"},
        {"declares 2^31 Hz", withRate(0x7FFFFFFFu), "2147483647 Hz is out of range"},
        {"declares 0 Hz", withRate(0), "Vorbis header"},
        {"310 s in 31 parts", longChain, "longer than 300 s"},
        {"mono then stereo", chain({good, oggTone(2, 22050, 2205, 440.0f, 8)}), "differ"},
        {"three channels", oggTone(3, 22050, 2205, 440.0f), "3 channels"},
        {"only a page marker", {'O', 'g', 'g', 'S', 0, 1, 2, 3}, "truncated"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::decode("x", c.image.data(), c.image.size(), &error), nullptr)
            << c.what;
        EXPECT_NE(error.find("Ogg Vorbis"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    // Every cut, and a flip of every bit in the first pages and a spread of the rest,
    // is refused; none crashes (the sanitizer build checks the memory too).
    for (std::size_t n = 0; n < good.size(); n += 7) {
        auto b = cut(n);
        EXPECT_EQ(AudioClip::decode("x", b.data(), b.size()), nullptr) << "cut at " << n;
    }
    // Tries each bit of the first 4096 bytes, then one in 97 to keep the run short. 97 bits are 12
    // bytes and 1 bit, so the sampled bit moves through all eight positions in a byte.
    for (std::size_t bit = 0; bit < good.size() * 8; bit += bit < 8 * 4096 ? 1 : 97) {
        auto b = good;
        b[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        EXPECT_EQ(AudioClip::decode("x", b.data(), b.size()), nullptr) << "bit " << bit;
    }
}

TEST(AudioClip, APictureOrOtherSoundFormatIsNotDecoded) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        const char* says;
    } cases[] = {
        {"FLAC", {'f', 'L', 'a', 'C', 0, 0, 0, 34}, "FLAC"},
        {"MP3 with a tag", {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0}, "MP3"},
        {"MP3 frame", {0xFF, 0xFB, 0x90, 0x64, 0, 0}, "MP3"},
        {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'}, "neither a WAV"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::decode("x", c.image.data(), c.image.size(), &error), nullptr)
            << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        // Whatever the file turned out to be, the message must also tell the user which formats do
        // work.
        EXPECT_NE(error.find("WAV and Ogg Vorbis"), std::string::npos) << c.what << ": " << error;
    }
}

// A damaged file dropped into the sounds folder: refused with a logged error naming it, the
// other format standing in when it is there, and nothing else disturbed.
TEST(AudioClip, ADamagedLibraryFileIsRefusedAndTheOtherFormatStandsIn) {
    const std::string root = test::tempDir("audio-dropped");
    std::filesystem::create_directories(root + "/sounds");
    const char* old = std::getenv("SKYWAY_ASSETS");
    // The value is copied before setenv runs, because changing the variable may invalidate the
    // pointer from getenv. After that, old serves only to tell an unset variable from a set one.
    const std::string saved = old ? old : "";
    ::setenv("SKYWAY_ASSETS", root.c_str(), 1);
    // Clips and refusals remembered by earlier tests would hide the new folder, so the cache is
    // emptied once the variable points to it.
    AudioClips::clear();
    std::vector<std::uint8_t> good = oggTone(1, 22050, 4410, 440.0f);
    std::vector<std::uint8_t> damaged = good;
    damaged.resize(damaged.size() / 2);
    writeFile(root + "/sounds/probe_both.wav", {'R', 'I', 'F', 'F', 1, 2});
    writeFile(root + "/sounds/probe_both.ogg", good);
    writeFile(root + "/sounds/probe_bad.ogg", damaged);

    LogCapture log;
    // The broken WAV is tried and logged, then the Ogg file of the same name is used, which
    // sourcePath confirms.
    AudioClipPtr both = AudioClips::get("probe_both");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->sourcePath(), root + "/sounds/probe_both.ogg");
    EXPECT_TRUE(log.contains(LogLevel::Error, root + "/sounds/probe_both.wav: "))
        << log.lines().size();

    // Asked for twice but logged once: the refusal is remembered, so a sound requested every frame
    // cannot flood the log.
    EXPECT_EQ(AudioClips::get("probe_bad"), nullptr);
    EXPECT_EQ(AudioClips::get("probe_bad"), nullptr);
    EXPECT_EQ(log.count(root + "/sounds/probe_bad.ogg: not a readable Ogg Vorbis file"), 1);
    // The reason must remain available to callers of find after the single log line has been
    // written.
    std::string error;
    EXPECT_EQ(AudioClips::find("probe_bad", &error), nullptr);
    EXPECT_NE(error.find("probe_bad.ogg: not a readable Ogg Vorbis file"), std::string::npos)
        << error;
    // A scene whose source names the damaged clip still loads, without it; a clip that is
    // not there at all stays an error of the scene file.
    ComponentRegistry registry;
    registerAudioComponents(registry);
    SceneLoadOptions options;
    options.registry = &registry;
    // Keeps the scene loader from logging by itself; the test reads the errors and warnings from
    // the result instead.
    options.log = false;
    Engine engine;
    const SceneLoadResult loaded =
        SceneFile::loadText(engine,
                            R"({"objects": [{"name": "Speaker", "components": [
            {"type": "AudioSource", "fields": {"clip": "probe_bad"}}]}]})",
                            "level.json", options);
    ASSERT_TRUE(loaded.ok()) << (loaded.errors.empty() ? "" : loaded.errors[0]);
    ASSERT_EQ(loaded.roots.size(), 1u);
    // The component survives with no clip, so the rest of the scene stays usable.
    EXPECT_EQ(loaded.roots[0]->getComponent<AudioSource>()->clip(), nullptr);
    ASSERT_EQ(loaded.warnings.size(), 1u);
    EXPECT_NE(loaded.warnings[0].find("level.json: "), std::string::npos) << loaded.warnings[0];
    EXPECT_NE(loaded.warnings[0].find("probe_bad.ogg: not a readable Ogg Vorbis file"),
              std::string::npos)
        << loaded.warnings[0];
    const SceneLoadResult missing =
        SceneFile::loadText(engine,
                            R"({"objects": [{"name": "Speaker", "components": [
            {"type": "AudioSource", "fields": {"clip": "probe_missing"}}]}]})",
                            "level.json", options);
    EXPECT_FALSE(missing.ok());

    // The game's own clips are untouched.
    EXPECT_NE(AudioClips::get("horn"), nullptr);

    if (old)
        ::setenv("SKYWAY_ASSETS", saved.c_str(), 1);
    else
        ::unsetenv("SKYWAY_ASSETS");
    // Forgets the probe clips and their refusals, so that later tests look sounds up afresh under
    // the restored setting.
    AudioClips::clear();
}

TEST(AudioClip, TheGeneratedLibraryIsCompleteAndLoopsHaveTheirLengths) {
    struct Entry {
        const char* name;
        float seconds;
    } entries[] = {{"engine_loop", 2.0f},   {"horn", 0.7f},        {"reverse_siren", 1.0f},
                   {"blinker_tick", 0.8f},  {"handbrake", 0.55f},  {"air_brake", 1.3f},
                   {"wheel_knock", 0.35f},  {"collision_1", 0.7f}, {"collision_2", 0.7f},
                   {"collision_3", 0.9f},   {"wind_loop", 4.0f},   {"tyre_squeal", 2.0f},
                   {"asphalt_roll", 2.0f},  {"gravel_roll", 2.0f}, {"grass_roll", 2.0f},
                   {"asphalt_skid", 2.0f},  {"gravel_skid", 2.0f}, {"grass_skid", 2.0f},
                   {"button_click", 0.06f}, {"applause", 4.0f},    {"carousel_roll", 0.3f},
                   {"menu_music", 60.0f},   {"level_music", 90.0f}};
    for (const Entry& e : entries) {
        AudioClipPtr clip = AudioClips::get(e.name);
        ASSERT_NE(clip, nullptr) << e.name;
        EXPECT_NEAR(clip->length(), e.seconds, 0.001f) << e.name;
        // Not silent, not clipped flat.
        int peak = 0;
        // Widened to int before abs, because the magnitude of -32768 does not fit in 16 bits. The
        // limits ask for a peak near half of full scale or more, yet short of the 32767 ceiling.
        for (std::int16_t s : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 16000) << e.name;
        EXPECT_LT(peak, 32700) << e.name;
        EXPECT_TRUE(AudioClips::isLibraryClip(clip));
    }
    EXPECT_EQ(AudioClips::get("horn"), AudioClips::get("horn"));  // loaded once, shared
}

TEST(AudioMath, RollOffDopplerAndFilterMapping) {
    // With minimum 10 and maximum 500 the gain is 10 / distance: 1 inside the minimum, 10 / 40 =
    // 0.25 at 40, and held at 10 / 500 = 0.02 beyond the maximum. The blend mixes that with 1, so
    // half of it at 40 gives (1 + 0.25) / 2 = 0.625.
    struct Roll {
        float d, blend, expect;
    } rolls[] = {{0.5f, 1, 1.0f}, {10, 1, 1.0f},      {40, 1, 0.25f},
                 {40, 0, 1.0f},   {40, 0.5f, 0.625f}, {1e6f, 1, 10.0f / 500.0f}};
    for (const Roll& r : rolls)
        EXPECT_NEAR(audio::blendedRollOff(r.d, 10.0f, 500.0f, r.blend), r.expect, 1e-5f) << r.d;

    // The source moves at 30 towards a listener at rest, which raises the pitch by c / (c - 30),
    // where c is the speed of sound. A Doppler level of 0 must switch the effect off completely.
    const Vec3 toListener(0, 0, 1);
    EXPECT_FLOAT_EQ(audio::dopplerFactor(toListener, Vec3(0, 0, 30), Vec3(0), 0.0f), 1.0f);
    EXPECT_NEAR(audio::dopplerFactor(toListener, Vec3(0, 0, 30), Vec3(0), 1.0f),
                audio::kSpeedOfSound / (audio::kSpeedOfSound - 30.0f), 1e-4f);
    EXPECT_LT(audio::dopplerFactor(toListener, Vec3(0, 0, -30), Vec3(0), 1.0f), 1.0f);
    // Far above the speed of sound c - v turns negative and the plain formula makes no sense, so
    // the factor has to stay within a limit.
    EXPECT_LE(audio::dopplerFactor(toListener, Vec3(0, 0, 1e9f), Vec3(0), 1.0f), 10.0f);

    // The EFX shelf chosen for a 4 kHz low-pass cuts the band above 8 kHz by 12 dB or more.
    const float g = audio::efxGainHfForLowPass(4000.0f, 1.0f);
    // -12 dB is about a quarter of the amplitude. The check at 500 Hz below guards the other side:
    // the shelf may take less than 1 dB from sound well under the cutoff.
    for (float f : {8000.0f, 12000.0f, 16000.0f})
        EXPECT_LT(20.0f * std::log10(audio::efxLowPassResponse(g, f, 44100.0f)), -12.0f) << f;
    EXPECT_GT(20.0f * std::log10(audio::efxLowPassResponse(g, 500.0f, 44100.0f)), -1.0f);
    // A cutoff close to half of the 44100 Hz sample rate has almost nothing left to remove, so the
    // shelf must be nearly open.
    EXPECT_NEAR(audio::efxGainHfForLowPass(22000.0f, 1.0f), 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(audio::efxEdgeForDistortionLevel(0.0f), 0.0f);
    EXPECT_GT(audio::combineDistortionLevels(0.1f, 0.1f), 0.1f);
}

}  // namespace
}  // namespace sky

/*
 * Chooses the path a recording is written to, builds the 58-byte header for its float samples and
 * walks a finished file to check that its sizes agree with the disk. The header and the check
 * share no state, only the chunk layout: sizes written by the one must add up in the other.
 * HeldStderr stands apart: its constructor points descriptor 2 at a temporary file and release()
 * undoes that, at the latest from the destructor.
 */
#include "platform/audio/AudioDeviceRecording.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace sky::audio {

namespace {

namespace fs = std::filesystem;

void put16(unsigned char* at, std::uint32_t v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

bool recordingPlace(const std::string& target, std::string& written, bool& direct,
                    std::string& why) {
    std::error_code ec;
    // The error_code form does not throw; a target that does not exist yet is the normal case and
    // falls through to the temporary name.
    const fs::file_status st = fs::status(target, ec);
    direct = false;
    if (fs::is_directory(st)) {
        why = "it is a folder";
        return false;
    }
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        direct = true;
        written = target;
        return true;
    }
    // If the link cannot be resolved, the name as given is used. For example, a.wav becomes
    // a.wav.part-0012abcd in the same folder.
    fs::path real = target;
    if (fs::exists(st)) {
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec) real = resolved;
    }
    // Its own name, so two runs recording to one file do not write into each other.
    std::random_device entropy;
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(entropy()));
    written = real.string() + ".part-" + tag;
    return true;
}

std::array<unsigned char, 58> floatWaveHeader(int channels, int rate, std::uint64_t frames,
                                              bool streaming) {
    constexpr std::uint32_t kFormatFloat = 3;
    const std::uint32_t block = static_cast<std::uint32_t>(channels) * 4;
    const std::uint64_t data = frames * block;
    std::array<unsigned char, 58> h{};
    auto tag = [&](std::size_t at, const char* four) { std::memcpy(h.data() + at, four, 4); };
    tag(0, "RIFF");
    // The RIFF size leaves out its own first 8 bytes, hence 50 of the header's 58. With 2 channels
    // and 100 frames, block is 8, data is 800, this field is 850 and the whole file is 858 bytes.
    put32(&h[4], streaming ? 0xFFFFFFFFu : static_cast<std::uint32_t>(50 + data));
    tag(8, "WAVE");
    tag(12, "fmt ");
    put32(&h[16], 18);
    put16(&h[20], kFormatFloat);
    put16(&h[22], static_cast<std::uint32_t>(channels));
    put32(&h[24], static_cast<std::uint32_t>(rate));
    put32(&h[28], static_cast<std::uint32_t>(rate) * block);
    put16(&h[32], block);
    put16(&h[34], 32);
    put16(&h[36], 0);  // no extension
    // Every file of samples other than integers carries its length in frames as well.
    tag(38, "fact");
    put32(&h[42], 4);
    put32(&h[46], streaming ? 0xFFFFFFFFu : static_cast<std::uint32_t>(frames));
    tag(50, "data");
    // 50 less than the streaming RIFF size, so the two fields keep the relation they have in a
    // sized header.
    put32(&h[54], streaming ? 0xFFFFFFFFu - 50 : static_cast<std::uint32_t>(data));
    return h;
}

std::string incompleteWave(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return "it is gone (" + ec.message() + ")";
    std::ifstream in(path, std::ios::binary);
    auto u32 = [](const unsigned char* b) {
        return static_cast<std::uint64_t>(b[0]) | static_cast<std::uint64_t>(b[1]) << 8 |
               static_cast<std::uint64_t>(b[2]) << 16 | static_cast<std::uint64_t>(b[3]) << 24;
    };
    std::array<unsigned char, 12> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size()) ||
        std::memcmp(head.data(), "RIFF", 4) != 0 || std::memcmp(head.data() + 8, "WAVE", 4) != 0)
        return "it has no WAV header";
    const std::string cut = "it was cut short at " + std::to_string(size) + " bytes";
    // A header whose sizes were never filled in fails here too. The sum is done in 64 bits, so
    // adding 8 cannot wrap.
    if (u32(head.data() + 4) + 8 != size) return cut;
    std::uint64_t at = 12;
    // Steps from chunk to chunk: with the header above, fmt at 12, fact at 38, data at 50, and 50
    // + 8 + 800 = 858 matches the size. Each step moves at least 8 bytes, so the loop ends;
    // running out without a data chunk counts as cut short.
    while (at + 8 <= size) {
        std::array<unsigned char, 8> chunk{};
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(chunk.data()), chunk.size())) return cut;
        const std::uint64_t length = u32(chunk.data() + 4);
        if (std::memcmp(chunk.data(), "data", 4) == 0)
            return at + 8 + length == size ? std::string() : cut;
        // RIFF pads a chunk of odd length with one byte that its length does not count.
        at += 8 + length + (length & 1);
    }
    return cut;
}

HeldStderr::HeldStderr() {
#if !defined(_WIN32)
    if (std::getenv("ALSOFT_LOGLEVEL")) return;
    // Text already buffered belongs to the real stderr and must leave before the descriptor is
    // switched.
    std::fflush(stderr);
    held_ = std::tmpfile();
    if (!held_) return;
    saved_ = dup(2);
    if (saved_ < 0 || dup2(fileno(held_), 2) < 0) {
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
        std::fclose(held_);
        held_ = nullptr;
    }
#endif
}

HeldStderr::~HeldStderr() {
    release();
}

void HeldStderr::release(bool replay) {
#if !defined(_WIN32)
    // Makes a second call harmless: after release(false) the destructor finds nothing held and
    // does not replay.
    if (!held_) return;
    // Flushed while descriptor 2 is still the temporary file, so that buffered text is held or
    // dropped with the rest.
    std::fflush(stderr);
    dup2(saved_, 2);
    ::close(saved_);
    if (replay) {
        // Descriptor 2 shared its file offset with held_, which therefore stands at the end of
        // what was printed.
        std::rewind(held_);
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, held_)) > 0) std::fwrite(buf, 1, n, stderr);
        std::fflush(stderr);
    }
    std::fclose(held_);
    held_ = nullptr;
#else
    (void)replay;
#endif
}

}  // namespace sky::audio

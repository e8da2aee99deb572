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

void setEnv(const char* name, const std::string& value) {
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

}  // namespace

// OpenAL's configuration reader cuts lines at '#', expands '$NAME' and trims the ends, and a
// line break would start a setting of its own.
std::string unsafeForConfig(const std::string& file) {
    for (char c : file) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "a control character";
        if (c == '#' || c == '$' || c == '"' || c == '\\') return std::string("'") + c + "'";
    }
    if (!file.empty() && (file.front() == ' ' || file.back() == ' ')) return "a space at an end";
    return {};
}

// Not a fixed name in a shared temporary folder, where someone else could have put a link
// under it, nor beside the recording, which may be a device.
bool configureFileWriter(const std::string& written, std::string& confPath, std::string& why) {
    std::error_code ec;
    fs::path folder = fs::temp_directory_path(ec);
    if (ec) folder = fs::path(written).parent_path();
#if !defined(_WIN32)
    std::string pattern = (folder / "skyway-openal-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        why = "cannot write OpenAL's configuration in " + folder.string() + " (" +
              std::strerror(errno) + ")";
        return false;
    }
    ::close(fd);
    confPath = pattern;
#else
    confPath = written + ".openal.conf";
#endif
    std::ofstream out(confPath, std::ios::trunc);
    out << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nhrtf = false\n"
           "\n[wave]\nfile = "
        << written << "\n";
    out.close();
    if (!out) {
        why = "cannot write OpenAL's configuration " + confPath;
        fs::remove(confPath, ec);
        return false;
    }
    setEnv("ALSOFT_CONF", confPath);
    setEnv("ALSOFT_DRIVERS", "wave");
    return true;
}

bool recordingPlace(const std::string& target, const std::string& inUse, std::string& written,
                    bool& direct, std::string& why) {
    std::error_code ec;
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
    fs::path real = target;
    if (fs::exists(st)) {
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec) real = resolved;
    }
    if (!inUse.empty()) {
        written = inUse;
        return true;
    }
    // Its own name, so two runs recording to one file do not write into each other.
    std::random_device entropy;
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(entropy()));
    written = real.string() + ".part-" + tag;
    return true;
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
    if (u32(head.data() + 4) + 8 != size) return cut;
    std::uint64_t at = 12;
    while (at + 8 <= size) {
        std::array<unsigned char, 8> chunk{};
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(chunk.data()), chunk.size())) return cut;
        const std::uint64_t length = u32(chunk.data() + 4);
        if (std::memcmp(chunk.data(), "data", 4) == 0)
            return at + 8 + length == size ? std::string() : cut;
        at += 8 + length + (length & 1);
    }
    return cut;
}

HeldStderr::HeldStderr() {
#if !defined(_WIN32)
    if (std::getenv("ALSOFT_LOGLEVEL")) return;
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
    if (!held_) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    ::close(saved_);
    if (replay) {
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

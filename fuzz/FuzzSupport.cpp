#include "FuzzSupport.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/core/Log.h"

namespace sky::fuzz {

namespace fs = std::filesystem;

void quietEngine() {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    Log::setSink([](LogLevel, std::string_view) {});
}

namespace {

fs::path makeScratchFolder() {
    // In memory where there is such a folder: the stores sync every file and folder they
    // touch, which on a disk would slow the fuzzer to a crawl. SKYWAY_FUZZ_SCRATCH names
    // another place (the test that checks the folder goes at exit uses one of its own).
    std::error_code ec;
    const char* chosen = std::getenv("SKYWAY_FUZZ_SCRATCH");
    const fs::path base = chosen && *chosen                  ? fs::path(chosen)
                          : fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                             : fs::temp_directory_path();
    std::string pattern = (base / "skyway-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("skyway fuzz: cannot make a scratch folder");
        std::abort();
    }
    return fs::path(pattern);
}

void removeScratchFolder();

const fs::path& scratchFolder() {
    static const fs::path folder = makeScratchFolder();
    // Registered once the folder's name is made, so that at exit the removal runs before
    // the name is destroyed (registered while it was being made, the removal would come
    // after and read a freed name, and every run would leave its folder behind).
    static const int removal = std::atexit(removeScratchFolder);
    (void)removal;
    return folder;
}

void removeScratchFolder() {
    std::error_code ec;
    fs::remove_all(scratchFolder(), ec);
}

}  // namespace

std::string scratchFile(const std::uint8_t* bytes, std::size_t size, const std::string& extension) {
    const fs::path& folder = scratchFolder();
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        fs::remove_all(e.path(), ec);
    const fs::path file = folder / ("input" + extension);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "skyway fuzz: cannot write %s\n", file.c_str());
        std::abort();
    }
    return file.string();
}

std::vector<std::uint8_t> resealOggPages(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> b(data, data + size);
    static const auto table = [] {
        std::vector<std::uint32_t> t(256);
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            t[i] = c;
        }
        return t;
    }();
    for (std::size_t at = 0; at + 27 <= b.size() && std::memcmp(&b[at], "OggS", 4) == 0;) {
        const std::size_t segments = b[at + 26];
        if (at + 27 + segments > b.size()) break;
        std::size_t length = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) length += b[at + 27 + i];
        if (at + length > b.size()) break;
        std::memset(&b[at + 22], 0, 4);
        std::uint32_t crc = 0;
        for (std::size_t i = 0; i < length; ++i) crc = (crc << 8) ^ table[(crc >> 24) ^ b[at + i]];
        for (int i = 0; i < 4; ++i) b[at + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        at += length;
    }
    return b;
}

std::vector<std::uint8_t> resealPngChunks(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> b(data, data + size);
    for (std::size_t at = 8; at + 12 <= b.size();) {
        const std::size_t length = (std::size_t{b[at]} << 24) | (std::size_t{b[at + 1]} << 16) |
                                   (std::size_t{b[at + 2]} << 8) | b[at + 3];
        if (length > b.size() - at - 12) break;
        const uLong crc = crc32(0, &b[at + 4], static_cast<uInt>(length + 4));
        for (int i = 0; i < 4; ++i)
            b[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return b;
}

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "skyway fuzz: broken promise: %s\n", what);
    std::abort();
}

}  // namespace sky::fuzz

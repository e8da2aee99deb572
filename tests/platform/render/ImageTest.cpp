// Pictures from outside: every kind of PNG reads as the same RGBA pixels, anything damaged or
// not a PNG is refused with a message naming the file, and a failed write never leaves a
// cut-off file under the final name.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <csetjmp>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/render/Image.h"
#include "platform/render/Texture.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// ---- A PNG writer of every colour type, bit depth and interlacing -------------------------

struct PngKind {
    // Doubles as the source name handed to DecodePng and as the label of failed checks, so it has
    // to tell the kinds apart.
    const char* what;
    int colour;  ///< PNG_COLOR_TYPE_*
    // Bits per sample, not per pixel: RGBA at depth 16 takes 64 bits for each pixel.
    int depth;
    bool interlaced = false;
    bool transparency = false;  ///< a tRNS chunk
};

constexpr int kW = 13, kH = 7;  // odd, so rows end part-way through a byte and passes are uneven

// A pure function of position, so the encoder and the expected picture agree without sharing a
// buffer. The sum wraps at 256: pixel (1, 0) has 53 in channel 0, and (5, 0) has 265 & 0xFF = 9.
int sample8(int x, int y, int channel) {
    return (x * 53 + y * 29 + channel * 97) & 0xFF;
}

// Serves up to 256 entries, so the later ones run below zero and wrap when stored in 8 bits: entry
// 16 has alpha 255 - 256 = -1, kept as 255. That does no harm, since the file and the expectation
// both take their colours from here.
glm::u8vec4 paletteColour(int i) {
    return glm::u8vec4(i * 40 & 0xFF, 255 - i * 7, i * 3, 255 - i * 16);
}

// A palette picture counts as one channel because each pixel stores only an index.
int channelsOf(int colour) {
    switch (colour) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE:
            return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        default:
            return 4;
    }
}

// The file's own sample for a pixel and channel, at its bit depth.
unsigned fileSample(const PngKind& k, int x, int y, int c) {
    const int v = sample8(x, y, c);
    // Shallow samples keep the top bits: 159 at depth 2 becomes 159 >> 6 = 2.
    if (k.depth < 8) return static_cast<unsigned>(v >> (8 - k.depth));
    // Multiplying by 257 repeats the byte in both halves: 53 (0x35) becomes 0x3535. The 8-bit
    // result is then 53 whether a reader drops the low byte or rounds.
    if (k.depth == 16) return static_cast<unsigned>(v * 257);
    return static_cast<unsigned>(v);
}

// The transparent colour of a tRNS chunk for grey and RGB pictures: pixel (1, 0)'s.
bool isTransparentColour(const PngKind& k, int x, int y) {
    // Compares at the file's own depth, and every channel has to match. Another pixel that happens
    // to hold the same colour as (1, 0) is therefore transparent too.
    for (int c = 0; c < channelsOf(k.colour); ++c)
        if (fileSample(k, x, y, c) != fileSample(k, 1, 0, c)) return false;
    return true;
}

// Works out the RGBA value from the pattern alone, without libpng, so the decoder is not checked
// against itself.
glm::u8vec4 expectedPixel(const PngKind& k, int x, int y) {
    auto at8 = [&](int c) {  // the file's sample as 8 bits
        const unsigned s = fileSample(k, x, y, c);
        // Stretches the sample so that its largest value becomes 255: at depth 2, 2 * 255 / 3 =
        // 170. For depths 1, 2 and 4 the divisor is 1, 3 or 15, which divides 255 exactly, so no
        // rounding is involved.
        if (k.depth < 8) return static_cast<int>(s * 255 / ((1u << k.depth) - 1));
        return sample8(x, y, c);
    };
    switch (k.colour) {
        case PNG_COLOR_TYPE_PALETTE: {
            // The sample is an index here, so it must not be stretched to 8 bits as a grey value
            // is.
            glm::u8vec4 p = paletteColour(static_cast<int>(fileSample(k, x, y, 0)));
            // Without a tRNS chunk the alphas of paletteColour never reach the file, and the
            // entries read as opaque.
            if (!k.transparency) p.a = 255;
            return p;
        }
        case PNG_COLOR_TYPE_GRAY: {
            const auto g = static_cast<std::uint8_t>(at8(0));
            // A transparent pixel loses only its alpha; the grey value itself stays as stored.
            return {g, g, g, k.transparency && isTransparentColour(k, x, y) ? 0 : 255};
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
            const auto g = static_cast<std::uint8_t>(at8(0));
            return {g, g, g, at8(1)};
        }
        case PNG_COLOR_TYPE_RGB:
            return {at8(0), at8(1), at8(2),
                    k.transparency && isTransparentColour(k, x, y) ? 0 : 255};
        default:
            return {at8(0), at8(1), at8(2), at8(3)};
    }
}

// Borrows the byte vector of encodePng, which must outlive the writing.
struct PngOut {
    std::vector<std::uint8_t>* bytes;
};

// libpng calls this for each run of bytes it produces, in file order, so appending is enough to
// build the whole file.
void appendPng(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<PngOut*>(png_get_io_ptr(png));
    out->bytes->insert(out->bytes->end(), data, data + n);
}

// libpng unwinds errors by longjmp; everything with a destructor lives in the caller.
bool writePngRows(png_structp png, png_infop info, const PngKind& k, PngOut& out,
                  std::vector<png_bytep>& rows, std::vector<png_color>& palette,
                  std::vector<png_byte>& alphas) {
    // Has to be armed before the libpng calls below. A failure in one of them comes back here with
    // a non-zero value and becomes a plain false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, appendPng, nullptr);
    // The header goes first because libpng judges the palette's length by the colour type and
    // depth set here.
    png_set_IHDR(png, info, kW, kH, k.depth, k.colour,
                 k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (k.colour == PNG_COLOR_TYPE_PALETTE) {
        // One entry for every index the depth can hold, 16 at depth 4, so no sample can point past
        // the palette.
        for (int i = 0; i < (1 << k.depth); ++i) {
            const glm::u8vec4 c = paletteColour(i);
            palette.push_back({c.r, c.g, c.b});
            alphas.push_back(c.a);
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (k.transparency)
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    } else if (k.transparency) {
        // The key is given at the file's depth, not as 8-bit RGBA. For 8-bit RGB it is pixel (1,
        // 0): 53, 150, 247. A grey picture uses only the gray field, so the other three do not
        // matter there.
        png_color_16 key{};
        key.gray = static_cast<png_uint_16>(fileSample(k, 1, 0, 0));
        key.red = static_cast<png_uint_16>(fileSample(k, 1, 0, 0));
        key.green = static_cast<png_uint_16>(fileSample(k, 1, 0, 1));
        key.blue = static_cast<png_uint_16>(fileSample(k, 1, 0, 2));
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // Takes whole rows in natural order even for an interlaced file, since png_write_image runs
    // the Adam7 passes itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

// Packs the pattern into rows as PNG stores them, then lets writePngRows turn them into a file in
// memory. On failure the test is marked failed and whatever was written so far is returned.
std::vector<std::uint8_t> encodePng(const PngKind& k) {
    const int channels = channelsOf(k.colour);
    // Rounds up to whole bytes: 13 one-bit pixels need (13 + 7) / 8 = 2 bytes, 16-bit RGBA needs
    // 832 / 8 = 104.
    const std::size_t rowBytes = (static_cast<std::size_t>(kW) * channels * k.depth + 7) / 8;
    // Must start as zeros, because samples below 16 bits are ORed in and the padding bits at a
    // row's end are never written.
    std::vector<std::vector<png_byte>> raw(kH, std::vector<png_byte>(rowBytes, 0));
    for (int y = 0; y < kH; ++y) {
        // Restarts for each row, as every PNG row begins on a fresh byte.
        std::size_t bit = 0;
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < channels; ++c, bit += static_cast<std::size_t>(k.depth)) {
                const unsigned s = fileSample(k, x, y, c);
                if (k.depth == 16) {
                    // PNG stores 16-bit samples high byte first.
                    raw[y][bit / 8] = static_cast<png_byte>(s >> 8);
                    raw[y][bit / 8 + 1] = static_cast<png_byte>(s);
                } else {
                    // The leftmost pixel takes the highest bits. At depth 2 the third sample has
                    // bit = 4 and shifts by 8 - 2 - 4 = 2. Depths 1, 2, 4 and 8 divide 8, so a
                    // sample never straddles two bytes.
                    raw[y][bit / 8] |= static_cast<png_byte>(s << (8 - k.depth - bit % 8));
                }
            }
    }
    std::vector<png_bytep> rows;
    // By reference, since the pointers must lead into raw itself; raw may not be resized until the
    // file is written.
    for (auto& r : raw) rows.push_back(r.data());
    std::vector<std::uint8_t> bytes;
    PngOut out{&bytes};
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool ok = writePngRows(png, info, k, out, rows, palette, alphas);
    // Runs on success and failure alike, before the result is judged, so a libpng error does not
    // leak the structs.
    png_destroy_write_struct(&png, &info);
    // An ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(ok) << k.what;
    return bytes;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read straight away.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Reads raw characters, so whitespace bytes are kept. A file that cannot be opened gives an empty
// vector.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the IHDR's width and height and recomputes its checksum, so the size reaches the
// decoder instead of being caught as a damaged chunk.
std::vector<std::uint8_t> withSize(std::vector<std::uint8_t> png, std::uint32_t w,
                                   std::uint32_t h) {
    // The 8-byte signature and the chunk's length and type put the width at byte 16 and the height
    // at 20, both high byte first: 8193 is written 00 00 20 01.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
    }
    // The checksum covers the 4 type bytes and 13 data bytes from offset 12, not the length field,
    // and is stored right behind them at 29.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

TEST(Image, EveryKindOfPngReadsAsTheSameRgbaPixels) {
    const PngKind kinds[] = {
        {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1},
        {"grey 2-bit", PNG_COLOR_TYPE_GRAY, 2},
        {"grey 4-bit", PNG_COLOR_TYPE_GRAY, 4},
        {"grey 8-bit", PNG_COLOR_TYPE_GRAY, 8},
        {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16},
        {"grey with a transparent value", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"grey and alpha 16-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {"RGB", PNG_COLOR_TYPE_RGB, 8},
        {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16},
        {"RGB with a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"RGBA", PNG_COLOR_TYPE_RGBA, 8},
        {"RGBA 16-bit", PNG_COLOR_TYPE_RGBA, 16},
        {"palette 1-bit", PNG_COLOR_TYPE_PALETTE, 1},
        {"palette 2-bit", PNG_COLOR_TYPE_PALETTE, 2},
        {"palette 4-bit with alphas", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"palette 8-bit", PNG_COLOR_TYPE_PALETTE, 8},
        {"interlaced RGBA", PNG_COLOR_TYPE_RGBA, 8, true},
        {"interlaced grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, true},
        {"interlaced palette 2-bit with alphas", PNG_COLOR_TYPE_PALETTE, 2, true, true},
    };
    for (const PngKind& k : kinds) {
        const std::vector<std::uint8_t> png = encodePng(k);
        Image image;
        std::string error;
        // Fatal, like the size checks after it, so that pixel() is never asked about a picture of
        // the wrong size.
        ASSERT_TRUE(DecodePng(png.data(), png.size(), k.what, image, &error)) << error;
        ASSERT_EQ(image.width, kW) << k.what;
        ASSERT_EQ(image.height, kH) << k.what;
        ASSERT_EQ(image.rgba.size(), std::size_t{kW} * kH * 4) << k.what;
        // Counted rather than checked one by one, so a broken kind gives one message instead of up
        // to 91.
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (image.pixel(x, y) != expectedPixel(k, x, y)) ++wrong;
        EXPECT_EQ(wrong, 0) << k.what << ": pixel (0, 0) reads " << int(image.pixel(0, 0).r) << " "
                            << int(image.pixel(0, 0).a) << ", expected "
                            << int(expectedPixel(k, 0, 0).r) << " "
                            << int(expectedPixel(k, 0, 0).a);
    }
}

TEST(Image, APngRoundTripsThroughTheWriterAndTheReader) {
    const std::string dir = test::tempDir("image-roundtrip");
    Image image;
    image.width = 37;
    image.height = 5;
    // Alpha varies like the colours, 21 in the first pixel, so a writer that dropped it or
    // multiplied it in would show. The i / 4 term shifts the pattern from pixel to pixel.
    for (int i = 0; i < image.width * image.height * 4; ++i)
        image.rgba.push_back(static_cast<std::uint8_t>(i * 7 + i / 4));
    std::string error;
    ASSERT_TRUE(WritePng(dir + "/shot.png", image, &error)) << error;
    Image back;
    ASSERT_TRUE(ReadPng(dir + "/shot.png", back, &error)) << error;
    EXPECT_EQ(back.width, image.width);
    EXPECT_EQ(back.height, image.height);
    EXPECT_EQ(back.rgba, image.rgba);
    // Written again over the first, the file is replaced whole and nothing is left beside it.
    image.rgba[0] ^= 0xFF;
    // The first byte has just gone from 0 to 255, so reading the old file again would fail the
    // comparison below.
    ASSERT_TRUE(WritePng(dir + "/shot.png", image, &error)) << error;
    ASSERT_TRUE(ReadPng(dir + "/shot.png", back, &error)) << error;
    EXPECT_EQ(back.rgba, image.rgba);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(Image, DamagedAndForeignPicturesAreRefusedNamingTheFile) {
    const std::string dir = test::tempDir("image-damaged");
    const std::vector<std::uint8_t> good = encodePng({"RGBA", PNG_COLOR_TYPE_RGBA, 8});
    auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + n);
    };
    // Works on a copy and leaves the checksums alone: byte 18 lies in the width, so that flip has
    // to be caught by the IHDR's CRC.
    auto flipped = [&](std::size_t at) {
        auto b = good;
        b[at] ^= 0x04;
        return b;
    };
    // A 20-byte GIF that declares a 65535 x 65535 screen, and the start of a JPEG.
    const std::vector<std::uint8_t> gif = {'G',  'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xF7, 0,   0,   0,   0,   0,   0,    0,    0,    0x3B};
    const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',
                                            'I',  'F',  0x00, 0x01, 0x01, 0x00, 0x00, 0x01};
    // The last 12 bytes of a PNG are its end chunk, so the cut by 12 keeps every pixel and must
    // still be refused. 8192 x 8192 passes the limit on each side, which leaves its refusal to a
    // different check.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"empty", {}, "empty file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'p', 'n', 'g'}, "no PNG signature"},
        {"a JPEG", jpeg, "it is a JPEG picture"},
        {"a GIF", gif, "it is a GIF picture"},
        {"signature only", cut(8), "truncated"},
        {"cut in the pixels", cut(good.size() - 30), "truncated"},
        {"cut before the end chunk", cut(good.size() - 12), "truncated"},
        {"bit flip in the header", flipped(18), "IHDR: CRC error"},
        {"bit flip in the pixels", flipped(good.size() - 30), "not a readable PNG"},
        {"declares 2^31 - 1 x 1", withSize(good, 0x7FFFFFFF, 1), "exceeds user limit"},
        {"declares 100000 x 100000", withSize(good, 100000, 100000), "outside 1..8192"},
        {"declares 8193 x 1", withSize(good, 8193, 1), "outside 1..8192"},
        {"declares 8192 x 8192", withSize(good, 8192, 8192), "more than its"},
        {"declares 0 x 7", withSize(good, 0, 7), "width is zero"},
    };
    for (const Case& c : cases) {
        // The case's name becomes the file's name, so it must be unique and free of slashes.
        const std::string path = dir + "/" + c.what + ".png";
        writeFile(path, c.bytes);
        Image image;
        std::string error;
        EXPECT_FALSE(ReadPng(path, image, &error)) << c.what;
        EXPECT_TRUE(image.empty()) << c.what;
        // rfind with position 0 is a starts-with test: the message must open with the path, not
        // merely mention it.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(Texture::loadPng(path, &error)) << c.what;
    }
    Image image;
    std::string error;
    EXPECT_FALSE(ReadPng(dir, image, &error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;

    // Every cut, and every single flipped bit, is refused or reads as the whole picture.
    for (std::size_t n = 0; n < good.size(); ++n) {
        auto b = cut(n);
        EXPECT_FALSE(DecodePng(b.data(), b.size(), "cut", image, &error)) << n;
    }
    // Either outcome is allowed for a flip, but a picture that is accepted must keep its size and
    // a refusal must begin with the given name.
    for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
        auto b = good;
        b[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        Image out;
        if (DecodePng(b.data(), b.size(), "flipped", out, &error)) {
            EXPECT_EQ(out.width, kW) << bit;
            EXPECT_EQ(out.height, kH) << bit;
        } else {
            EXPECT_EQ(error.rfind("flipped: ", 0), 0u) << error;
        }
    }
}

// A disk that fills up part-way through a screenshot: the write fails with the reason, the
// picture that was there stays whole and no temporary is left behind.
TEST(Image, AWriteThatFailsLeavesNoCutOffFile) {
    const std::string dir = test::tempDir("image-full-disk");
    const std::string path = dir + "/shot.png";
    Image small{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
    std::string error;
    ASSERT_TRUE(WritePng(path, small, &error)) << error;
    const std::vector<std::uint8_t> before = readFile(path);

    Image noise;
    noise.width = noise.height = 256;
    std::uint32_t state = 1;
    for (int i = 0; i < 256 * 256 * 4; ++i) {
        // Unsigned arithmetic wraps by definition, so the noise is the same on every run. The top
        // byte is used because the low bits of such a generator repeat quickly. Noise hardly
        // compresses, which keeps the file near its 262144 raw bytes.
        state = state * 1664525u + 1013904223u;
        noise.rgba.push_back(static_cast<std::uint8_t>(state >> 24));
    }
    // A file size limit stands in for the full disk: writes past it fail as they would there.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when the limit is passed. Ignored, it lets the write
    // return an error instead.
    auto* oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Only the soft limit drops, to 65536 bytes, far below what the noise needs. The hard limit
    // stays, so the old value can be set again without privileges.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and judged only after the limit and the signal are restored, so the
    // test's own output is not caught by the limit.
    const bool wrote = WritePng(path, noise, &error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_FALSE(wrote);
    EXPECT_EQ(error.rfind(path + ": cannot write the file: ", 0), 0u) << error;
    // Compared byte for byte with the file from before the failed write.
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A folder in the way, or a missing folder: refused, nothing made.
    fs::create_directory(dir + "/taken.png");
    EXPECT_FALSE(WritePng(dir + "/taken.png", small, &error));
    EXPECT_NE(error.find("taken.png: cannot put the file in place"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir + "/taken.png"));
    EXPECT_FALSE(WritePng(dir + "/no/such/dir/x.png", small, &error));
    EXPECT_NE(error.find("x.png: cannot create the file"), std::string::npos) << error;
    // The two entries are shot.png and the folder taken.png; a "no" folder or a leftover temporary
    // would make it more.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace sky

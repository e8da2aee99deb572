#include "platform/render/Image.h"

#include <fcntl.h>
#include <png.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

namespace sky {

glm::u8vec4 Image::pixel(int x, int y) const {
    if (empty()) return glm::u8vec4(0);
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4u];
    return glm::u8vec4(p[0], p[1], p[2], p[3]);
}

namespace {

namespace fs = std::filesystem;

// ---- Writing ----------------------------------------------------------------------------

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size > 0) out->insert(out->end(), bytes, bytes + size);
}

std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes, std::string& why) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            why = systemError("cannot write the file");
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes `bytes` to a temporary beside `path` and renames it over `path` only once it is
// complete and on the disk, so a full disk or a crash never leaves a cut-off file under
// the final name.
bool replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                 std::string& why) {
    static std::atomic<unsigned> serial{0};
    const fs::path target(path);
    const fs::path temp = target.parent_path() /
                          ("." + target.filename().string() + "." + std::to_string(::getpid()) +
                           "-" + std::to_string(serial++) + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = systemError("cannot create the file");
        return false;
    }
    bool ok = writeAll(fd, bytes, why);
    if (ok && ::fsync(fd) != 0) {
        why = systemError("cannot flush the file to disk");
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        why = systemError("cannot close the file");
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        why = systemError("cannot put the file in place");
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// ---- Reading ----------------------------------------------------------------------------

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool startsWith(const std::uint8_t* bytes, std::size_t size, std::string_view magic,
                std::size_t at = 0) {
    return size >= at + magic.size() && std::memcmp(bytes + at, magic.data(), magic.size()) == 0;
}

// What a picture that is not a PNG most likely is, so the message says which export went
// wrong; empty when it is nothing we recognise.
std::string otherPictureFormat(const std::uint8_t* bytes, std::size_t size) {
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return "a JPEG";
    if (startsWith(bytes, size, "GIF87a") || startsWith(bytes, size, "GIF89a")) return "a GIF";
    if (startsWith(bytes, size, "BM")) return "a BMP";
    if (startsWith(bytes, size, "RIFF") && startsWith(bytes, size, "WEBP", 8)) return "a WebP";
    if (startsWith(bytes, size, std::string_view("II*\0", 4)) ||
        startsWith(bytes, size, std::string_view("MM\0*", 4)))
        return "a TIFF";
    if (startsWith(bytes, size, "8BPS")) return "a Photoshop";
    if (startsWith(bytes, size, "qoif")) return "a QOI";
    if (startsWith(bytes, size, "ftyp", 4)) return "an AVIF/HEIF";
    return "";
}

// libpng reports a fatal error by calling back and never returning; the message is kept
// here and the decoder jumps back to its setjmp point.
struct PngInput {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t pos = 0;
    char message[256] = {};
    char warning[128] = {};  ///< the first, which often says what an error's cause was
};

[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    auto* in = static_cast<PngInput*>(png_get_error_ptr(png));
    std::snprintf(in->message, sizeof in->message, "%s%s%s", message ? message : "unknown error",
                  in->warning[0] ? ": " : "", in->warning);
    png_longjmp(png, 1);
}

// Warnings mostly concern ancillary chunks (colour profiles, text) that the game does not
// use, and the pixels still read; they are only shown as the detail of a later error.
void pngWarning(png_structp png, png_const_charp message) {
    auto* in = static_cast<PngInput*>(png_get_error_ptr(png));
    if (!in->warning[0] && message) std::snprintf(in->warning, sizeof in->warning, "%s", message);
}

void pngReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (count > in->size - in->pos) png_error(png, "the file ends early (truncated)");
    std::memcpy(out, in->bytes + in->pos, count);
    in->pos += count;
}

void failWith(PngInput& in, const std::string& text) {
    std::snprintf(in.message, sizeof in.message, "%s", text.c_str());
}

// Deflate's best case turns 1 byte into 1032; a file that declares more pixels than its
// bytes could ever inflate to is damaged, and refusing it up front saves allocating the
// picture only to fail on the missing data.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Decodes into `out` as 8-bit RGBA. libpng unwinds its errors with longjmp, which skips
// destructors: every object with one lives in the caller, and this frame holds only plain
// values that are not read after a jump. Allocation failures come out as exceptions.
bool readPng(png_structp png, png_infop info, PngInput& in, Image& out,
             std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &in, pngReadBytes);
    // libpng's own size limit (a million per side) stays as a second guard: below it, the
    // check after the header says in so many words that the picture is too large.
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    if (!png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr)) {
        failWith(in, "no image header");
        return false;
    }
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (width == 0 || height == 0 || width > kMaxPngSide || height > kMaxPngSide ||
        pixels > kMaxPngPixels) {
        failWith(in, "picture size " + std::to_string(width) + "x" + std::to_string(height) +
                         " outside 1.." + std::to_string(kMaxPngSide) + " per side");
        return false;
    }
    const std::uint64_t fileBits =
        pixels * static_cast<unsigned>(png_get_channels(png, info)) * static_cast<unsigned>(depth);
    if (fileBits / 8 > kMaxDeflateRatio * in.size + 1024) {
        failWith(in, "declares " + std::to_string(width) + "x" + std::to_string(height) +
                         " pixels, more than its " + std::to_string(in.size) +
                         " bytes can hold (damaged or truncated)");
        return false;
    }

    // Every kind of PNG (palette, grey, 16-bit, with or without alpha) becomes RGBA8.
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparentColour) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !transparentColour)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
        png_get_rowbytes(png, info) != rowBytes) {
        failWith(in, "its pixels do not convert to 8-bit RGBA");
        return false;
    }
    out.rgba.assign(rowBytes * height, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.rgba.data() + rowBytes * y;
    png_read_image(png, rows.data());
    // The end chunk is read too, so a file cut off after its last row is still refused.
    png_read_end(png, nullptr);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (image.empty() ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4u)
        return fail("no picture to write");
    std::vector<std::uint8_t> encoded;
    if (!stbi_write_png_to_func(appendBytes, &encoded, image.width, image.height, 4,
                                image.rgba.data(), image.width * 4) ||
        encoded.empty())
        return fail("cannot encode the picture");
    std::string why;
    if (!replaceFile(path, encoded, why)) return fail(why);
    return true;
}

bool DecodePng(const std::uint8_t* bytes, std::size_t size, const std::string& name, Image& image,
               std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = name + ": " + why;
        return false;
    };
    if (size == 0) return fail("empty file");
    if (size < sizeof kPngSignature ||
        std::memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0) {
        const std::string other = otherPictureFormat(bytes, size);
        return fail(
            "not a PNG file (" +
            (other.empty() ? std::string("no PNG signature") : "it is " + other + " picture") +
            "); only PNG pictures are read");
    }
    PngInput in{bytes, size};
    struct Reader {
        png_structp png = nullptr;
        png_infop info = nullptr;
        ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    } reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, pngError, pngWarning);
    if (!reader.png) return fail("cannot start the PNG decoder");
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info) return fail("cannot start the PNG decoder");
    Image decoded;
    std::vector<png_bytep> rows;
    try {
        if (!readPng(reader.png, reader.info, in, decoded, rows))
            return fail(std::string("not a readable PNG: ") + in.message);
    } catch (const std::bad_alloc&) {
        return fail("not enough memory for the picture");
    }
    image = std::move(decoded);
    return true;
}

bool ReadPng(const std::string& path, Image& image, std::string* error) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        if (error) *error = path + ": is a folder, not a picture";
        return false;
    }
    // A pipe or device would block or never end.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        if (error) *error = path + ": not a regular file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = path + ": cannot open file";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    // The largest picture accepted, stored with no compression at all, plus room for its
    // chunk framing: anything bigger cannot be one the game reads.
    constexpr std::size_t kMaxFileBytes = (std::size_t{kMaxPngPixels} * 4u) * 11u / 10u;
    char buffer[1 << 16];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + file.gcount());
        if (bytes.size() > kMaxFileBytes) {
            if (error) *error = path + ": file too large for a picture";
            return false;
        }
    }
    if (file.bad()) {
        if (error) *error = path + ": read failed";
        return false;
    }
    return DecodePng(bytes.data(), bytes.size(), path, image, error);
}

}  // namespace sky

/*
 * Turns WAV or Ogg Vorbis bytes, or samples made in code, into immutable 16-bit clips, and reads
 * and writes clip references in JSON. The format is chosen by the leading bytes; each path ends in
 * build(), which checks the layout before a clip exists. Ogg data is walked page by page first and
 * decoded only if it is whole, with the length limited again during decoding. For JSON, a plain
 * name goes to the sound library and a path is resolved below the asset roots, and writing
 * reverses that choice.
 */
#include "platform/audio/AudioClip.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/audio/AudioClips.h"
#include "platform/audio/WavFile.h"
#include "platform/core/FileRead.h"
#include "platform/core/SceneFile.h"

namespace sky {

namespace {

// Callers may pass null when they do not want the reason.
void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// The channel count is checked first because the frame count divides by it. Five stereo samples
// make two frames with one left over and are refused. At 44100 Hz and the 300 s limit, 13230000
// frames pass and one more does not.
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

// NaN and infinities become silence, as clamp does not remove NaN. The range is symmetric: -1
// gives -32767, and 0.5 gives 16383.5, which lround takes to 16384.
std::int16_t toPcm16(float s) {
    if (!std::isfinite(s)) return 0;
    return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
}

// The length is tested before memcmp, so short or empty input is just no match and is not read
// past its end.
bool startsWith(const std::uint8_t* bytes, std::size_t size, std::string_view magic,
                std::size_t at = 0) {
    return size >= at + magic.size() && std::memcmp(bytes + at, magic.data(), magic.size()) == 0;
}

// What a file that is neither WAV nor Ogg most likely is, so the message tells a designer
// which export went wrong; empty when it is nothing we recognise.
std::string otherAudioFormat(const std::uint8_t* bytes, std::size_t size) {
    if (startsWith(bytes, size, "fLaC")) return "FLAC";
    // An MP3 has either an ID3 tag or a frame starting with eleven set bits and a nonzero layer
    // field. FF FB matches; FF F1, as in AAC with ADTS headers, has layer bits of zero and does
    // not.
    if (startsWith(bytes, size, "ID3") ||
        (size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && (bytes[1] & 0x06) != 0))
        return "MP3";
    // FORM is a general container; its type stands at byte 8, after the four-byte length.
    if (startsWith(bytes, size, "FORM") &&
        (startsWith(bytes, size, "AIFF", 8) || startsWith(bytes, size, "AIFC", 8)))
        return "AIFF";
    // An MP4 box begins with a four-byte size, so its type is at byte 4.
    if (startsWith(bytes, size, "ftyp", 4)) return "MP4/AAC";
    return "";
}

// Ogg Vorbis through libvorbisfile, reading from the bytes in memory.
struct OggSource {
    // Borrowed from the caller, so the bytes must outlive the OggVorbis_File reading them. pos
    // never passes size, which keeps the subtraction in oggRead from wrapping.
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t pos = 0;
};

// Follows fread: it returns whole items, and 0 at the end. With 10 bytes, pos 8 and a request for
// 8 one-byte items, it copies 2.
std::size_t oggRead(void* out, std::size_t itemSize, std::size_t items, void* source) {
    auto* src = static_cast<OggSource*>(source);
    if (itemSize == 0) return 0;
    std::size_t n = std::min(items, (src->size - src->pos) / itemSize);
    std::memcpy(out, src->bytes + src->pos, n * itemSize);
    src->pos += n * itemSize;
    return n;
}

int oggSeek(void* source, ogg_int64_t offset, int whence) {
    auto* src = static_cast<OggSource*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(src->pos);
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(src->size);
    else if (whence != SEEK_SET)
        return -1;
    // Compares the offset with the room on each side before adding, so a huge offset cannot
    // overflow. For 100 bytes, SEEK_END with -10 lands at 90 and with +1 is refused; landing
    // exactly on the end is allowed.
    if (offset < -base || offset > static_cast<ogg_int64_t>(src->size) - base) return -1;
    src->pos = static_cast<std::size_t>(base + offset);
    return 0;
}

// Vorbisfile learns the stream's length by seeking to the end and then asking for the position.
long oggTell(void* source) {
    return static_cast<long>(static_cast<OggSource*>(source)->pos);
}

std::string vorbisError(long code) {
    switch (code) {
        case OV_EREAD:
            return "read error";
        case OV_ENOTVORBIS:
            return "no Vorbis stream in the Ogg container";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EBADHEADER:
            return "damaged Vorbis header";
        case OV_HOLE:
            return "damaged or missing data";
        case OV_EBADLINK:
            return "damaged stream section";
        case OV_EFAULT:
            return "decoder fault";
        default:
            return "decoder error " + std::to_string(code);
    }
}

// Walks every page of the file with its checksum. The decoder skips a damaged page and
// reads a cut-off file up to its last whole page, both of which would give a clip with a
// gap or missing its end; such a file is refused instead.
bool checkOggPages(const std::uint8_t* bytes, std::size_t size, std::string& error) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // Frees libogg's buffer on each of the return paths below.
    struct Clear {
        ogg_sync_state* s;
        ~Clear() { ogg_sync_clear(s); }
    } clear{&sync};
    std::map<int, bool> ended;  // serial number -> its last page seen
    // fed counts bytes handed to libogg, consumed those in complete pages taken out again. The
    // difference is still waiting in the sync buffer, so consumed is where the next page should
    // begin.
    std::size_t fed = 0, consumed = 0;
    for (;;) {
        ogg_page page;
        const int got = ogg_sync_pageout(&sync, &page);
        // A negative result means libogg had to skip bytes to look for the next page.
        if (got < 0) {
            error = "damaged page at byte " + std::to_string(consumed) +
                    " (bad checksum or stray bytes)";
            return false;
        }
        if (got == 0) {
            if (fed == size) break;
            // Feeds at most 64 KiB at a time: 150000 bytes go in as 65536, 65536 and 18928.
            const std::size_t n = std::min<std::size_t>(size - fed, 1 << 16);
            char* buffer = ogg_sync_buffer(&sync, static_cast<long>(n));
            if (!buffer) {
                error = "out of memory reading the pages";
                return false;
            }
            std::memcpy(buffer, bytes + fed, n);
            ogg_sync_wrote(&sync, static_cast<long>(n));
            fed += n;
            continue;
        }
        const int serial = ogg_page_serialno(&page);
        auto [it, fresh] = ended.try_emplace(serial, false);
        // Checked before the first-page test, so even a new stream that reuses a finished one's
        // serial number is refused.
        if (it->second) {
            error = "data after the end of its stream at byte " + std::to_string(consumed);
            return false;
        }
        // The first page of a serial number must carry the beginning flag and later ones must not.
        // This catches both a missing start and a second start inside a running stream.
        if (fresh != (ogg_page_bos(&page) != 0)) {
            error = "a stream without its first page at byte " + std::to_string(consumed);
            return false;
        }
        it->second = ogg_page_eos(&page) != 0;
        consumed += static_cast<std::size_t>(page.header_len + page.body_len);
    }
    // Bytes remain that never made a whole page. If the last page starts at 10000 and the file is
    // cut at 12000, consumed stays at 10000 and "OggS" there means truncation. A remainder under
    // four bytes is reported as stray.
    if (consumed != size) {
        error = startsWith(bytes + consumed, size - consumed, "OggS")
                    ? "truncated inside the page at byte " + std::to_string(consumed)
                    : "stray bytes after the last page at byte " + std::to_string(consumed);
        return false;
    }
    // A file cut exactly between two pages leaves no remainder, so only the missing end flag gives
    // it away.
    for (const auto& [serial, done] : ended) {
        if (!done) {
            error = "a stream ends without its last page (truncated)";
            return false;
        }
    }
    return true;
}

// Decodes the whole stream to 16-bit samples. The channel count, rate and length are checked
// before any audio is decoded, and the length again while decoding, since a damaged file's
// page positions may understate it.
bool decodeOgg(const std::uint8_t* bytes, std::size_t size, std::vector<std::int16_t>& pcm,
               int& channels, int& frequency, std::string& error) {
    // On failure pcm may already hold part of the audio; decodeImage() drops it.
    auto fail = [&](const std::string& why) {
        error = "not a readable Ogg Vorbis file: " + why;
        return false;
    };
    if (std::string why; !checkOggPages(bytes, size, why)) return fail(why);
    OggSource source{bytes, size};
    // No close callback, because the bytes belong to the caller.
    ov_callbacks callbacks{oggRead, oggSeek, nullptr, oggTell};
    OggVorbis_File file;
    std::memset(&file, 0, sizeof file);
    if (int rc = ov_open_callbacks(&source, &file, nullptr, 0, callbacks); rc < 0)
        return fail(vorbisError(rc));
    // Set up only after a successful open, since vorbisfile clears the structure itself when
    // opening fails.
    struct Closer {
        OggVorbis_File* f;
        ~Closer() { ov_clear(f); }
    } closer{&file};

    const vorbis_info* info = ov_info(&file, 0);
    if (!info) return fail("no stream information");
    channels = info->channels;
    const long rate = info->rate;
    // Every link of a chained file must sound alike, as the clip has one layout.
    const long links = ov_streams(&file);
    for (long link = 1; link < links; ++link) {
        const vorbis_info* other = ov_info(&file, static_cast<int>(link));
        if (!other || other->channels != channels || other->rate != rate)
            return fail("its sections differ in channels or sample rate");
    }
    if (channels != 1 && channels != 2)
        return fail(std::to_string(channels) + " channels; only mono and stereo are played");
    if (rate < 1000 || rate > 192000)
        return fail("sample rate " + std::to_string(rate) + " Hz is out of range");
    // The range check above makes this narrowing from long exact.
    frequency = static_cast<int>(rate);

    // Bounds the memory: at 192000 Hz, 300 s are 57600000 frames, or about 230 MB in stereo.
    const auto maxFrames = static_cast<ogg_int64_t>(AudioClip::kMaxSeconds * frequency);
    const std::string tooLong =
        "longer than " + std::to_string(static_cast<int>(AudioClip::kMaxSeconds)) + " s";
    // -1 asks for the total over the linked sections. A negative error result passes this test,
    // and the count in the loop then sets the limit.
    const ogg_int64_t declared = ov_pcm_total(&file, -1);
    if (declared > maxFrames) return fail(tooLong);

    constexpr int kWordBytes = 2;
    // Asking for the machine's own byte order lets the output be used directly as int16_t.
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    std::int16_t chunk[4096];
    ogg_int64_t frames = 0;
    for (;;) {
        int link = 0;
        const long got = ov_read(&file, reinterpret_cast<char*>(chunk), sizeof chunk, bigEndian,
                                 kWordBytes, 1, &link);
        if (got == 0) break;
        // A gap (OV_HOLE) could be read past, but here it ends the decode like other errors, so no
        // clip has a silent jump.
        if (got < 0)
            return fail(vorbisError(got) + " after " + std::to_string(frames) + " samples");
        // Checked again for the section this block came from, as one clip cannot change layout
        // midway.
        const vorbis_info* now = ov_info(&file, link);
        if (!now || now->channels != channels || now->rate != rate)
            return fail("its sections differ in channels or sample rate");
        // got is in bytes: 4096 bytes are 2048 samples, or 1024 stereo frames.
        const auto samples = static_cast<std::size_t>(got) / kWordBytes;
        if (samples % static_cast<std::size_t>(channels) != 0)
            return fail("a partial sample frame");
        frames += static_cast<ogg_int64_t>(samples) / channels;
        // Tested before the insert, so pcm never grows beyond the limit.
        if (frames > maxFrames) return fail(tooLong);
        pcm.insert(pcm.end(), chunk, chunk + samples);
    }
    return true;
}

}  // namespace

// The one place where clips are made. The layout check guarantees a nonzero channel count and
// rate, which sampleFrames() and length() divide by. It returns a non-const pointer so that load()
// can still add the source path.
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

// The samples are converted before build() checks the layout, so a bad channel count or rate is
// refused only after that work.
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
    if (startsWith(bytes, size, "OggS")) {
        std::vector<std::int16_t> pcm;
        int channels = 0, rate = 0;
        std::string why;
        if (!decodeOgg(bytes, size, pcm, channels, rate, why)) {
            setError(error, why);
            return nullptr;
        }
        return build(std::move(name), std::move(pcm), channels, rate, error);
    }
    // decodeWav gives floats, which are brought to 16 bits here; channels, rate and length are
    // then judged by build().
    if (startsWith(bytes, size, "RIFF")) {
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
    // The guess at the format only improves the message and does not affect the refusal.
    const std::string other = otherAudioFormat(bytes, size);
    setError(error, "neither a WAV nor an Ogg Vorbis file" +
                        (other.empty() ? std::string() : " (it looks like " + other + ")") +
                        "; clips are read from WAV and Ogg Vorbis files only");
    return nullptr;
}

// "music/wind.ogg" gives a clip named "wind". Decoding errors get the path put in front, while a
// read error is passed on as readFileBytes worded it.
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
    // Set before the clip is handed out as const, after which it can no longer change.
    clip->sourcePath_ = path;
    return clip;
}

namespace {

/// Where a data file's clip path is looked up: the assets roots, then the folders holding
/// the sound library's folders (the build's generated assets among them).
std::vector<std::string> clipRoots() {
    std::vector<std::string> roots = assetRoots();
    for (const std::string& folder : AudioClips::searchFolders()) {
        // For a folder "build/assets/sounds" the root is "build/assets", so a file name keeps its
        // "sounds/" part. Roots already listed are skipped, which leaves the asset roots first in
        // the search order.
        std::string root = std::filesystem::path(folder).parent_path().string();
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(std::move(root));
    }
    return roots;
}

// Spelled-out ASCII ranges do not depend on the locale, and are well defined for negative char
// values, unlike isalnum.
bool isLibraryName(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

}  // namespace

// null clears the clip; an error leaves the caller's clip as it was. Only a sound that exists but
// cannot be read clears it with a warning.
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
    bool unreadable = false;
    AudioClipPtr found;
    // "engine_loop" goes to the library, "sounds/engine_loop.wav" is looked up as a file, and
    // "engine loop" is neither and gives an error.
    if (isLibraryName(name)) {
        found = AudioClips::find(name, &why, &unreadable);
    } else if (name.find_first_of("/\\.") != std::string::npos) {
        // A file: named below the assets root and found only there, whatever the name says.
        std::string file;
        if (findAssetFile(clipRoots(), name, file, &why) != AssetLookup::Found) {
            ctx.error("sound file " + quotedText(name) + ": " + why);
            return;
        }
        // Passes on the resolved path, not the name as written.
        found = AudioClips::find(file, &why, &unreadable);
    } else {
        ctx.error(
            "expected a sound library name (letters, digits, '_' and '-') or a file path "
            "below the assets root, found " +
            quotedText(name));
        return;
    }
    if (!found && unreadable) {
        // A damaged sound file costs its clip, not the whole scene: the scene still loads,
        // silent there, with the reason among its warnings.
        ctx.warning(why + "; playing without this clip");
        clip.reset();
        return;
    }
    // Reached when find() failed without marking the sound unreadable, so it stays an error.
    if (!found) {
        ctx.error(why);
        return;
    }
    clip = std::move(found);
}

// The library test comes before the path test, so a library clip that also has a source path is
// still written by name.
Json jsonWrite(const AudioClipPtr& clip, WriteContext&) {
    if (!clip) return nullptr;
    // Library clips are written by name, so a scene file does not depend on where the
    // generated sounds were built; files by their name below the assets root, as they are
    // read back.
    if (AudioClips::isLibraryClip(clip)) return clip->name();
    if (!clip->sourcePath().empty()) {
        std::string name = assetNameOf(clipRoots(), clip->sourcePath());
        // An empty name means the file has no name below the roots, so its stored path is written
        // instead.
        return name.empty() ? clip->sourcePath() : name;
    }
    // Clips made in code have only a name, which jsonRead() would look up in the library if its
    // characters allow.
    return clip->name();
}

}  // namespace sky

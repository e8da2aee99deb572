/*
 * Drives OpenAL in one of three states: speakers, a recording mixed by a loopback device, or
 * silence. open picks the state and builds a context with a set of voices; the voice calls address
 * these by index and do nothing when no context is live. Parameters pass through apply, which
 * sends on only what changed, while clip buffers and distortion slots are made on first need and
 * cached. Sound reaches a recording through advance. On closing, the OpenAL side is released first
 * and the recording's file settled after it.
 */
#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/audio/AudioDeviceRecording.h"
#include "platform/audio/AudioMath.h"
#include "platform/core/Log.h"

namespace sky {

namespace {

namespace fs = std::filesystem;

// Shared by all devices in the process, so the line about silence is logged once however often a
// device is opened.
bool g_silenceLogged = false;
// Remembers which context bind last made current, since OpenAL calls act on the current context
// and not on a device object. It is right only as long as context changes go through bind and
// release.
ALCcontext* g_currentContext = nullptr;

// Fixes the recording's place when it is opened, so a later change of working folder cannot move
// it. For example, out/../a.wav asked for in /game becomes /game/a.wav. If no absolute path can be
// made, the name is used as given.
std::string absolutePath(const std::string& file) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(file), ec);
    return ec ? file : p.lexically_normal().string();
}

// EFX entry points, looked up at run time as the extension asks.
struct Efx {
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
    LPALAUXILIARYEFFECTSLOTF slotf = nullptr;

    // Needs a current context, so startContext calls it after bind. One absent entry point makes
    // the whole load fail; efx then turns false and the voices play without filters or distortion,
    // which lets later code call these pointers with no check beyond efx.
    bool load() {
        auto get = [](const char* name) { return alGetProcAddress(name); };
        genFilters = reinterpret_cast<LPALGENFILTERS>(get("alGenFilters"));
        deleteFilters = reinterpret_cast<LPALDELETEFILTERS>(get("alDeleteFilters"));
        filteri = reinterpret_cast<LPALFILTERI>(get("alFilteri"));
        filterf = reinterpret_cast<LPALFILTERF>(get("alFilterf"));
        genEffects = reinterpret_cast<LPALGENEFFECTS>(get("alGenEffects"));
        deleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(get("alDeleteEffects"));
        effecti = reinterpret_cast<LPALEFFECTI>(get("alEffecti"));
        effectf = reinterpret_cast<LPALEFFECTF>(get("alEffectf"));
        genSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(get("alGenAuxiliaryEffectSlots"));
        deleteSlots =
            reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(get("alDeleteAuxiliaryEffectSlots"));
        sloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(get("alAuxiliaryEffectSloti"));
        slotf = reinterpret_cast<LPALAUXILIARYEFFECTSLOTF>(get("alAuxiliaryEffectSlotf"));
        return genFilters && deleteFilters && filteri && filterf && genEffects && deleteEffects &&
               effecti && effectf && genSlots && deleteSlots && sloti && slotf;
    }
};

// OpenAL Soft's loopback device: the mix is rendered when the game asks for it, not on a
// sound card's clock.
struct Loopback {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT formatSupported = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;

    // Asked with a null device because it runs before any device is open: the loopback device can
    // only be opened through one of these very functions.
    bool load() {
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
        open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        return open && formatSupported && render;
    }
};

constexpr int kRecordingRate = 44100;     // Hz
constexpr int kRecordingChannels = 2;     // stereo, 32-bit float
constexpr double kLongestAdvance = 60.0;  // s of sound one frame may ask for

// Distortion slots are shared by every voice with the same level, to a hundredth.
int distortionKey(float level) {
    return std::clamp(static_cast<int>(std::lround(level * 100.0f)), 0, 99);
}

}  // namespace

struct AudioDevice::Impl {
    struct Voice {
        ALuint source = 0;
        ALuint directFilter = 0;
        ALuint sendFilter = 0;
        VoiceParams params;
        bool applied = false;  // params have reached OpenAL at least once
        int slotKey = 0;       // distortion slot the voice sends to, 0 = none
        bool paused = false;
    };
    struct Buffer {
        // Weak, so that the buffer cache does not keep a clip alive. endFrame drops the buffer
        // once the clip's last owner is gone.
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };
    struct Slot {
        ALuint slot = 0;
        ALuint effect = 0;
    };

    AudioOutput output = AudioOutput::Silent;
    std::string description = "not opened";
    // The voice count reported while no context is live. open sets it from the options, so a
    // silent run offers its callers as many voices as were asked for.
    int silentVoices = 64;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool efx = false;
    Efx fx;
    LPALCDEVICEPAUSESOFT devicePause = nullptr;
    LPALCDEVICERESUMESOFT deviceResume = nullptr;
    std::vector<Voice> voices;
    // Keyed by the clip's address, which a new clip may take over after the old one is freed.
    // bufferFor therefore also compares the weak pointer before it trusts an entry.
    std::map<const AudioClip*, Buffer> buffers;
    std::map<int, Slot> slots;
    bool outputPaused = false;

    // The recording under way, when the output is a file.
    struct Recording {
        bool active = false;
        std::string target;   // the name asked for
        std::string written;  // what is written: a temporary beside it, or the device
        bool direct = false;  // the target is a device, written as the recording goes
        bool lost = false;    // a write failed part way; nothing more is written
        std::string lostWhy;
        std::FILE* file = nullptr;
        std::uint64_t frames = 0;  // sample frames written
        // The fraction of a frame left over from one advance to the next; without it, rounding
        // down each time would make the recording drift short of the game's clock.
        double owed = 0.0;         // sample frames of time passed but not yet rendered
    } recording;
    std::string recordingError;
    Loopback loopback;
    std::vector<float> mix;  // one rendered stretch, interleaved

    bool live() const { return context != nullptr; }
    void bind() {
        if (g_currentContext != context) {
            alcMakeContextCurrent(context);
            g_currentContext = context;
        }
    }
    // The gate for every call that takes a voice index. A null result means that no context is
    // live or the index is out of range, and the callers then return without effect. Otherwise the
    // context is already bound, so they can call OpenAL at once. The pointer stays good until
    // release, as voices are added only in startContext.
    Voice* voice(int index) {
        if (!live() || index < 0 || index >= static_cast<int>(voices.size())) return nullptr;
        bind();
        return &voices[static_cast<std::size_t>(index)];
    }

    bool openOpenAl(const AudioOptions& options, std::string& why);
    bool openRecording(const AudioOptions& options, const std::string& file, std::string& why);
    bool startContext(const AudioOptions& options, std::vector<ALCint> attrs, std::string& why);
    void writeMix(const void* data, std::size_t bytes);
    /// Writes the header's sizes once the recording has ended, and closes the file.
    void endRecordingFile();
    void goSilent(std::string why, bool expected);
    ALuint bufferFor(const AudioClipPtr& clip);
    ALuint slotFor(int key);
    void apply(Voice& v, const VoiceParams& p);
    void release();
    /// After release: puts a complete recording under its name (`keep`) or removes it.
    void settleRecording(bool keep);
};

// Releases before it changes the state, so it can also clean up after an opening that failed half
// way. The description is kept on every call, even when the log line is skipped because it was
// given before.
void AudioDevice::Impl::goSilent(std::string why, bool expected) {
    release();
    output = AudioOutput::Silent;
    description = std::move(why);
    if (!g_silenceLogged) {
        g_silenceLogged = true;
        // Asked-for silence is news; a missing device is worth a warning.
        const std::string line = "sound is off: " + description + "; the game runs silent";
        if (expected)
            Log::info(line);
        else
            Log::warning(line);
    }
}

bool AudioDevice::Impl::openOpenAl(const AudioOptions& options, std::string& why) {
    if (!options.outputFile.empty())
        return openRecording(options, absolutePath(options.outputFile), why);
    audio::HeldStderr held;
    device = alcOpenDevice(nullptr);
    held.release(device != nullptr);
    if (!device) {
        why =
            "no sound device could be opened (ALSOFT_LOGLEVEL=2 shows the sound library's own "
            "reasons)";
        return false;
    }
    if (!startContext(options, {}, why)) return false;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    description = name ? name : "OpenAL device";
    output = AudioOutput::Speakers;
    return true;
}

// A recording is mixed by OpenAL's loopback device, which needs no sound card and renders
// exactly the stretch of time each frame asks for: the file follows the game's clock, so a
// slow machine or a late frame changes nothing in it.
bool AudioDevice::Impl::openRecording(const AudioOptions& options, const std::string& file,
                                      std::string& why) {
    const std::string cannot = "cannot record the sound to " + file + ": ";
    std::string written;
    bool direct = false;
    if (!audio::recordingPlace(file, written, direct, why)) {
        why = cannot + why;
        return false;
    }
    if (!loopback.load()) {
        why = cannot + "the sound library has no loopback device (ALC_SOFT_loopback)";
        return false;
    }
    std::FILE* out = std::fopen(written.c_str(), "wb");
    if (!out) {
        why = cannot + std::strerror(errno);
        return false;
    }
    recording = {};
    recording.active = true;
    recording.target = file;
    recording.written = written;
    recording.direct = direct;
    recording.file = out;
    // Written with a length of zero to hold the header's place at the start of the file.
    // endRecordingFile overwrites it with the real sizes, except for a direct target, which is
    // written straight through and keeps this first header.
    const auto header = audio::floatWaveHeader(kRecordingChannels, kRecordingRate, 0, direct);
    writeMix(header.data(), header.size());

    audio::HeldStderr held;
    device = loopback.open(nullptr);
    held.release(device != nullptr);
    // Leaves out the closing zero that OpenAL expects, because startContext appends its own
    // attributes to this list and ends it there.
    const std::vector<ALCint> format = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
        ALC_FLOAT_SOFT,           ALC_FREQUENCY,   kRecordingRate};
    if (!device) {
        why = cannot + "the sound library's loopback device would not open";
    } else if (loopback.formatSupported(device, kRecordingRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) !=
               ALC_TRUE) {
        why = cannot + "the loopback device cannot mix 44.1 kHz stereo in floating point";
        alcCloseDevice(device);
        device = nullptr;
    } else if (startContext(options, format, why)) {
        description = "OpenAL loopback -> " + file;
        output = AudioOutput::File;
        return true;
    }
    // Reached by each failure after the file was opened. release closes the file and whatever is
    // left of the device, and is harmless if startContext has already called it; only then can
    // settleRecording remove the temporary file.
    release();
    settleRecording(false);
    return false;
}

// Takes over an open device and leaves it either running with at least one voice, or closed and
// null with the reason in why. Callers therefore need not close the device themselves after a
// failure.
bool AudioDevice::Impl::startContext(const AudioOptions& options, std::vector<ALCint> attrs,
                                     std::string& why) {
    const int count = std::clamp(options.voices, 1, 255);
    efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
    attrs.insert(attrs.end(), {ALC_MONO_SOURCES, count, ALC_STEREO_SOURCES, count});
    // Each voice uses a single send, the one that feeds its distortion slot.
    if (efx) attrs.insert(attrs.end(), {ALC_MAX_AUXILIARY_SENDS, 1});
    // Heard as on speakers: no head-related filtering, whatever the user's configuration says.
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF") == ALC_TRUE)
        attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    attrs.push_back(0);
    context = alcCreateContext(device, attrs.data());
    if (!context) {
        why = "the sound device would not start";
        alcCloseDevice(device);
        device = nullptr;
        return false;
    }
    bind();
    // The extension being present is not enough: efx stays true only if every entry point was
    // found.
    if (efx) efx = fx.load();
    if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device") == ALC_TRUE) {
        devicePause =
            reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        deviceResume = reinterpret_cast<LPALCDEVICERESUMESOFT>(
            alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    }
    // Distance, direction and Doppler are worked out by the audio system.
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    // Clears any error left from the setup above, so that the check after alGenSources sees only
    // that call's own result.
    alGetError();

    voices.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Voice v;
        alGenSources(1, &v.source);
        // The device may grant fewer voices than were asked for. Those made so far are kept, and
        // voiceCount reports the real number; only a device with none at all is a failure.
        if (alGetError() != AL_NO_ERROR) break;
        // The position then counts from the listener, so apply can hand over a direction as it is
        // and the listener's own place never enters into it.
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
        // OpenAL's default ceiling is 1, which would cut off any voice gain above it.
        alSourcef(v.source, AL_MAX_GAIN, 4.0f);
        if (efx) {
            fx.genFilters(1, &v.directFilter);
            fx.genFilters(1, &v.sendFilter);
            for (ALuint f : {v.directFilter, v.sendFilter})
                fx.filteri(f, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        }
        alGetError();
        voices.push_back(v);
    }
    if (voices.empty()) {
        why = "the sound device has no voices";
        release();
        return false;
    }
    return true;
}

// After the first failed write nothing more goes into the file, since a gap in the middle would
// shift all the sound after it. The failure is only noted here; settleRecording reports it when
// the recording ends.
void AudioDevice::Impl::writeMix(const void* data, std::size_t bytes) {
    Recording& r = recording;
    if (!r.file || r.lost) return;
    if (std::fwrite(data, 1, bytes, r.file) != bytes) {
        r.lost = true;
        r.lostWhy = std::string("writing it failed part way (") + std::strerror(errno) + ")";
    }
}

// Does nothing when no file is open, so release may call it for any kind of output and more than
// once.
void AudioDevice::Impl::endRecordingFile() {
    Recording& r = recording;
    if (!r.file) return;
    if (!r.direct && !r.lost) {
        // The sizes go in last, once the length is known.
        const auto header =
            audio::floatWaveHeader(kRecordingChannels, kRecordingRate, r.frames, false);
        if (std::fseek(r.file, 0, SEEK_SET) == 0) {
            writeMix(header.data(), header.size());
        } else {
            r.lost = true;
            r.lostWhy = "its header could not be written";
        }
    }
    // Buffered data may meet a full disk only now, so both results count. The file is closed
    // whatever the flush said, and an earlier reason for the loss is not overwritten.
    const bool flushed = std::fflush(r.file) == 0;
    const bool closed = std::fclose(r.file) == 0;
    r.file = nullptr;
    if ((!flushed || !closed) && !r.lost) {
        r.lost = true;
        r.lostWhy = std::string("writing it failed at the end (") + std::strerror(errno) + ")";
    }
}

// Order matters here. Sources are stopped and let go of their buffers and slots first, because
// OpenAL refuses to delete a buffer or slot still in use; the context goes before its device.
// Everything is reset at the end, so a second call finds nothing to do. The recording's state,
// apart from its closed file, is left for settleRecording.
void AudioDevice::Impl::release() {
    if (context) {
        bind();
        for (Voice& v : voices) {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            if (efx)
                alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0,
                           AL_FILTER_NULL);
            alDeleteSources(1, &v.source);
            if (efx) {
                fx.deleteFilters(1, &v.directFilter);
                fx.deleteFilters(1, &v.sendFilter);
            }
        }
        for (auto& [key, s] : slots) {
            fx.deleteSlots(1, &s.slot);
            fx.deleteEffects(1, &s.effect);
        }
        for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.buffer);
        alGetError();
        alcMakeContextCurrent(nullptr);
        g_currentContext = nullptr;
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
    endRecordingFile();
    voices.clear();
    slots.clear();
    buffers.clear();
    context = nullptr;
    device = nullptr;
    efx = false;
    devicePause = nullptr;
    deviceResume = nullptr;
    outputPaused = false;
}

void AudioDevice::Impl::settleRecording(bool keep) {
    if (!recording.active) return;
    // Works from a copy so that the recording is already marked as over; a second call returns at
    // once and cannot rename or remove anything again.
    const Recording r = recording;
    recording = {};
    std::string why;
    if (keep) {
        if (r.lost)
            why = r.lostWhy;
        else if (!r.direct)
            why = audio::incompleteWave(r.written);
        // Only a file that passed the check takes the target's name, so a failed recording leaves
        // whatever was there before untouched.
        if (why.empty() && !r.direct) {
            std::error_code ec;
            fs::rename(r.written, r.target, ec);
            if (ec) why = "it could not be put in place (" + ec.message() + ")";
        }
    }
    // Covers both a recording thrown away on purpose and one that failed. A direct target is left
    // alone, as it is a device and not a temporary file.
    if (!r.direct && (!keep || !why.empty())) {
        std::error_code ec;
        fs::remove(r.written, ec);
    }
    // With keep false no reason is ever set, so a discarded recording logs nothing and leaves
    // recordingError as it was.
    if (!why.empty()) {
        // Told here too: a device closed on the way out has no one else to tell.
        recordingError = "the sound recording " + r.target + " was not kept: " + why;
        Log::error(recordingError);
    }
}

// Returns the clip's buffer, uploading the samples on first use; alBufferData copies them, so the
// buffer does not depend on the clip's memory. Returns 0 when the upload fails. Nothing is cached
// in that case, and the next start tries again.
ALuint AudioDevice::Impl::bufferFor(const AudioClipPtr& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
        if (it->second.clip.lock() == clip) return it->second.buffer;
        // A new clip at the address of one that is gone.
        alDeleteBuffers(1, &it->second.buffer);
        buffers.erase(it);
    }
    Buffer b;
    b.clip = clip;
    alGenBuffers(1, &b.buffer);
    const auto& pcm = clip->samples();
    alBufferData(b.buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
                 clip->frequency());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b.buffer);
        alGetError();
        return 0;
    }
    buffers.emplace(clip.get(), b);
    return b.buffer;
}

// Makes the slot and its effect on first use of a level and keeps both until release, so voices
// with key 37 all feed one distortion of level 0.37. Called only with efx on and a key above zero.
ALuint AudioDevice::Impl::slotFor(int key) {
    if (auto it = slots.find(key); it != slots.end()) return it->second.slot;
    Slot s;
    fx.genSlots(1, &s.slot);
    fx.genEffects(1, &s.effect);
    if (alGetError() != AL_NO_ERROR) return AL_EFFECTSLOT_NULL;
    fx.effecti(s.effect, AL_EFFECT_TYPE, AL_EFFECT_DISTORTION);
    fx.effectf(s.effect, AL_DISTORTION_EDGE,
               audio::efxEdgeForDistortionLevel(static_cast<float>(key) / 100.0f));
    fx.effectf(s.effect, AL_DISTORTION_GAIN, 1.0f);
    // Wide open tone controls: the effect should distort, not colour.
    fx.effectf(s.effect, AL_DISTORTION_LOWPASS_CUTOFF, AL_DISTORTION_MAX_LOWPASS_CUTOFF);
    fx.effectf(s.effect, AL_DISTORTION_EQCENTER, 3600.0f);
    fx.effectf(s.effect, AL_DISTORTION_EQBANDWIDTH, AL_DISTORTION_MAX_EQBANDWIDTH);
    fx.sloti(s.slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(s.effect));
    fx.slotf(s.slot, AL_EFFECTSLOT_GAIN, 1.0f);
    alGetError();
    slots.emplace(key, s);
    return s.slot;
}

// Compares with the last parameters sent and passes on the differences; the first call sends
// everything, as the source's own defaults are not tracked.
void AudioDevice::Impl::apply(Voice& v, const VoiceParams& p) {
    if (v.applied && v.params == p) return;
    const VoiceParams old = v.params;
    const bool first = !v.applied;
    v.params = p;
    v.applied = true;
    if (first || old.gain != p.gain) alSourcef(v.source, AL_GAIN, std::max(0.0f, p.gain));
    // OpenAL accepts only a pitch above zero, hence the small floor under the clamped value.
    if (first || old.pitch != p.pitch)
        alSourcef(v.source, AL_PITCH, std::max(0.001f, audio::clampPitch(p.pitch)));
    if (first || old.loop != p.loop) alSourcei(v.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    if (first || old.spatialize != p.spatialize || old.direction != p.direction) {
        // A relative source at the listener has no direction: heard alike in every channel.
        Vec3 d = p.spatialize ? p.direction : Vec3(0.0f);
        alSource3f(v.source, AL_POSITION, d.x, d.y, d.z);
    }
    if (efx) {
        // Zero means no distortion, so a level that is above zero but rounds down to it, such as
        // 0.002, is lifted to 1. Otherwise the voice would count as undistorted here while its
        // parameters say the opposite.
        const int key = p.distortion > 0.0f ? std::max(1, distortionKey(p.distortion)) : 0;
        // Moving between two levels that are both above zero, say 0.30 to 0.50, needs no new
        // filter values: the key alone goes from 30 to 50 and the send is moved below.
        if (first || old.gainHf != p.gainHf || (old.distortion > 0.0f) != (key > 0)) {
            const float hf = std::clamp(p.gainHf, 0.0f, 1.0f);
            // With distortion the clean path is closed: only the distorted signal is heard.
            fx.filterf(v.directFilter, AL_LOWPASS_GAIN, key > 0 ? 0.0f : 1.0f);
            fx.filterf(v.directFilter, AL_LOWPASS_GAINHF, hf);
            // OpenAL copies a filter's values when it is attached, so a changed filter has no
            // effect on the source until it is attached again.
            alSourcei(v.source, AL_DIRECT_FILTER, static_cast<ALint>(v.directFilter));
            fx.filterf(v.sendFilter, AL_LOWPASS_GAIN, 1.0f);
            fx.filterf(v.sendFilter, AL_LOWPASS_GAINHF, hf);
            // No real key is negative, so the comparison below is sure to differ.
            v.slotKey = -1;  // re-attach the send with the new filter values
        }
        if (key != v.slotKey) {
            if (key > 0)
                alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slotFor(key)), 0,
                           static_cast<ALint>(v.sendFilter));
            else
                alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0,
                           AL_FILTER_NULL);
            v.slotKey = key;
        }
    }
    alGetError();
}

// ---- AudioDevice --------------------------------------------------------------------------

AudioDevice::AudioDevice() : impl_(std::make_unique<Impl>()) {}
// A recording still running is finished and kept, as close does.
AudioDevice::~AudioDevice() {
    close();
}

// Can be called again at any time: the previous output is closed first, and its recording kept.
// The error is cleared after that, so recordingError then speaks only of this opening or of what
// follows it.
void AudioDevice::open(const AudioOptions& options) {
    close();
    impl_->recordingError.clear();
    impl_->silentVoices = std::clamp(options.voices, 1, 255);
    if (options.noSound) {
        impl_->goSilent("it was switched off for this run", true);
        return;
    }
    std::string why;
    if (impl_->openOpenAl(options, why)) return;
    if (options.outputFile.empty()) {
        impl_->goSilent(why, false);
        return;
    }
    // A recording that cannot be made is its asker's to report (recordingError), not a
    // quiet fallback to silence.
    impl_->release();
    impl_->output = AudioOutput::Silent;
    impl_->description = why;
    impl_->recordingError = why;
}

// release comes first because it writes the final header and closes the file; settleRecording then
// checks and renames a file that is complete.
void AudioDevice::close() {
    impl_->release();
    impl_->settleRecording(true);
    impl_->output = AudioOutput::Silent;
    impl_->description = "closed";
}

// Same steps as close, but the temporary file is removed instead of being put in place.
void AudioDevice::discardRecording() {
    impl_->release();
    impl_->settleRecording(false);
    impl_->output = AudioOutput::Silent;
    impl_->description = "closed";
}

const std::string& AudioDevice::recordingError() const {
    return impl_->recordingError;
}

AudioOutput AudioDevice::output() const {
    return impl_->output;
}
const std::string& AudioDevice::description() const {
    return impl_->description;
}
int AudioDevice::voiceCount() const {
    return impl_->live() ? static_cast<int>(impl_->voices.size()) : impl_->silentVoices;
}
bool AudioDevice::hasEfx() const {
    return impl_->efx;
}
int AudioDevice::bufferCount() const {
    return static_cast<int>(impl_->buffers.size());
}
int AudioDevice::effectSlotCount() const {
    return static_cast<int>(impl_->slots.size());
}

// Frees the buffers of clips that have no owner left. Whoever starts a voice must hold its clip
// for as long as the voice has it, since the device keeps only a weak pointer and judges by that.
void AudioDevice::endFrame() {
    if (!impl_->live()) return;
    impl_->bind();
    auto& buffers = impl_->buffers;
    for (auto it = buffers.begin(); it != buffers.end();) {
        if (it->second.clip.expired()) {
            // No play holds the clip, so no voice has the buffer attached.
            alDeleteBuffers(1, &it->second.buffer);
            it = buffers.erase(it);
        } else {
            ++it;
        }
    }
    alGetError();
}

// Renders the given stretch of game time into the recording; with any other output it does
// nothing. While the output is paused no time is counted, so a pause leaves no gap of silence in
// the file.
void AudioDevice::advance(double seconds) {
    Impl& d = *impl_;
    Impl::Recording& r = d.recording;
    if (!d.live() || !r.file || r.lost || d.outputPaused) return;
    if (!std::isfinite(seconds) || seconds <= 0.0) return;
    r.owed += std::min(seconds, kLongestAdvance) * kRecordingRate;
    // Only whole frames can be rendered. At 1/128 s a call, 44100 / 128 is 344.53125: the first
    // call renders 344 and carries 0.53125, the second has 345.0625, renders 345 and carries
    // 0.0625.
    auto frames = static_cast<std::uint64_t>(r.owed);
    r.owed -= static_cast<double>(frames);
    // A WAV file's sizes are 32-bit: about three hours and a quarter of this mix.
    constexpr std::uint64_t kMostFrames =
        (0xFFFFFFFFull - 64) / (kRecordingChannels * sizeof(float));
    // Tested before rendering, so the count never passes what the header can hold. The recording
    // then counts as lost, and settleRecording will not keep it as a finished file.
    if (r.frames + frames > kMostFrames) {
        r.lost = true;
        r.lostWhy = "it grew too long for a WAV file";
        return;
    }
    d.bind();
    constexpr std::uint64_t kChunk = 4096;
    d.mix.resize(kChunk * kRecordingChannels);
    // Rendered in pieces so that the mix buffer keeps one size: 10000 frames go as 4096, 4096 and
    // 1808. A failed write ends the loop early.
    while (frames > 0 && !r.lost) {
        const auto n = static_cast<ALCsizei>(std::min(frames, kChunk));
        d.loopback.render(d.device, d.mix.data(), n);
        d.writeMix(d.mix.data(), static_cast<std::size_t>(n) * kRecordingChannels * sizeof(float));
        r.frames += static_cast<std::uint64_t>(n);
        frames -= static_cast<std::uint64_t>(n);
    }
}

void AudioDevice::setListenerGain(float gain) {
    if (!impl_->live()) return;
    impl_->bind();
    // Negative gains become silence, while infinity or not-a-number falls back to full volume.
    alListenerf(AL_GAIN, std::isfinite(gain) ? std::max(0.0f, gain) : 1.0f);
}

void AudioDevice::setVoice(int voice, const VoiceParams& params) {
    if (Impl::Voice* v = impl_->voice(voice)) impl_->apply(*v, params);
}

void AudioDevice::startVoice(int voice, const AudioClipPtr& clip, double offset,
                             const VoiceParams& params) {
    Impl::Voice* v = impl_->voice(voice);
    if (!v || !clip) return;
    // OpenAL refuses to change the buffer of a source that is playing, so the old sound has to
    // stop first.
    alSourceStop(v->source);
    ALuint buffer = impl_->bufferFor(clip);
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
    impl_->apply(*v, params);
    // The parameters are applied even when the upload failed, but there is nothing to play; the
    // voice stays stopped and voiceSounding says so.
    if (buffer == 0) return;
    // On a whole sample: from between two samples the mixer interpolates every sample it
    // plays, which at pitch 1 dulls the top octaves (by up to 6 dB above 8 kHz).
    const double frames = std::round(std::max(0.0, offset) * clip->frequency());
    // Held to the clip's last frame, as OpenAL rejects an offset beyond the end. In a clip of
    // 44100 frames at 44100 Hz, an offset of 2 s asks for frame 88200 and starts at 44099.
    alSourcei(v->source, AL_SAMPLE_OFFSET,
              static_cast<ALint>(std::min(frames, static_cast<double>(clip->sampleFrames() - 1))));
    alSourcePlay(v->source);
    v->paused = false;
    alGetError();
}

void AudioDevice::seekVoice(int voice, double offset) {
    Impl::Voice* v = impl_->voice(voice);
    if (!v) return;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    const auto off = static_cast<ALfloat>(std::max(0.0, offset));
    if (state == AL_PLAYING || state == AL_PAUSED) {
        alSourcef(v->source, AL_SEC_OFFSET, off);
    } else {
        // An ended voice is started again from the new place.
        alSourceRewind(v->source);
        // On a source that is not playing the offset is only stored, and takes effect with the
        // play that follows.
        alSourcef(v->source, AL_SEC_OFFSET, off);
        alSourcePlay(v->source);
        // The voice was paused when or after its sound ended, so it moves to the new place but
        // stays paused there.
        if (v->paused) alSourcePause(v->source);
    }
    alGetError();
}

// Lets a looping voice run to the end of its current pass. The stored parameters are changed along
// with the source, so apply keeps comparing against what OpenAL really has; a later setVoice that
// asks for looping switches it on again.
void AudioDevice::playOutVoice(int voice) {
    Impl::Voice* v = impl_->voice(voice);
    if (!v) return;
    v->params.loop = false;
    alSourcei(v->source, AL_LOOPING, AL_FALSE);
    alGetError();
}

bool AudioDevice::voiceSounding(int voice) {
    Impl::Voice* v = impl_->voice(voice);
    if (!v) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    alGetError();
    // A paused voice still counts, since it can go on from where it stands. False means that it
    // ended, was stopped or never started.
    return state == AL_PLAYING || state == AL_PAUSED;
}

void AudioDevice::pauseVoice(int voice, bool paused) {
    Impl::Voice* v = impl_->voice(voice);
    if (!v || v->paused == paused) return;
    // Noted even if the sound has already ended, because seekVoice reads it when it starts the
    // voice again.
    v->paused = paused;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING) alSourcePause(v->source);
    // Only a paused source is resumed: playing one that has stopped would start it again from the
    // beginning.
    if (!paused && state == AL_PAUSED) alSourcePlay(v->source);
    alGetError();
}

void AudioDevice::stopVoice(int voice) {
    Impl::Voice* v = impl_->voice(voice);
    if (!v) return;
    alSourceStop(v->source);
    // Lets go of the buffer, so that endFrame can delete it once the clip is gone.
    alSourcei(v->source, AL_BUFFER, 0);
    v->paused = false;
    alGetError();
}

// Holds the whole output without touching the voices' own paused state. Where the device cannot be
// paused only the flag changes, which is still enough to stop advance from adding to a recording.
void AudioDevice::pauseOutput(bool paused) {
    if (!impl_->live() || impl_->outputPaused == paused) return;
    impl_->outputPaused = paused;
    if (paused && impl_->devicePause) impl_->devicePause(impl_->device);
    if (!paused && impl_->deviceResume) impl_->deviceResume(impl_->device);
}

}  // namespace sky

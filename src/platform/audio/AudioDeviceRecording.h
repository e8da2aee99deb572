#pragma once
// The file side of the sound device's recordings (--audio-out): where OpenAL Soft's file
// writer writes while a recording is made, the configuration that points it there, and the
// check that what it left is a whole WAV file. Also the holding back of what the sound
// library prints while a device is tried.
#include <cstdio>
#include <string>

namespace sky::audio {

/// Why OpenAL's configuration cannot carry `file` as a value, or empty when it can: such a
/// name would silently record somewhere else.
std::string unsafeForConfig(const std::string& file);

/// Points OpenAL Soft at its file writer, writing into `written`, through a configuration
/// file made afresh under a name no one else can have taken (`confPath`); it is read on
/// OpenAL's first call, and the caller removes it once the device is open. False with the
/// reason when it cannot be written.
bool configureFileWriter(const std::string& written, std::string& confPath, std::string& why);

/// Where a recording asked for as `target` is written while it is made (`written`): a
/// temporary beside the file it becomes (beside the file a link points to, so the link stays
/// a link), to be put in place once the recording is whole; or, for a device (a pipe,
/// /dev/full), the device itself (`direct`). `inUse`, when not empty, is the temporary this
/// process already told OpenAL about, which it keeps. False with the reason when the target
/// can never be written (a folder).
bool recordingPlace(const std::string& target, const std::string& inUse, std::string& written,
                    bool& direct, std::string& why);

/// Why the WAV file the writer left at `path` is not a whole recording, or empty when it is:
/// its sizes, written last, must match what reached the disk.
std::string incompleteWave(const std::string& path);

/// Holds back what the sound library and the system's sound layers print on stderr while a
/// device is tried. A machine without a sound card gets a screenful of them before the
/// game's own one-line notice; they are given back unchanged when the device opens, and
/// dropped when it does not. With ALSOFT_LOGLEVEL set (the user wants them) nothing is held.
class HeldStderr {
public:
    HeldStderr();
    ~HeldStderr();
    HeldStderr(const HeldStderr&) = delete;
    HeldStderr& operator=(const HeldStderr&) = delete;

    /// Puts stderr back; what was printed meanwhile goes out now when `replay`.
    void release(bool replay = true);

private:
    std::FILE* held_ = nullptr;
    int saved_ = -1;
};

}  // namespace sky::audio

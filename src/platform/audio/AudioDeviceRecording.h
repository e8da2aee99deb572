#pragma once
// The file side of the sound device's recordings (--audio-out): where a recording is
// written while it is made, its WAV header, and the check that what was left is a whole WAV
// file. Also the holding back of what the sound library prints while a device is tried.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace sky::audio {

/// Where a recording asked for as `target` is written while it is made (`written`): a
/// temporary of its own beside the file it becomes (beside the file a link points to, so the
/// link stays a link), to be put in place once the recording is whole; or, for a device (a
/// pipe, /dev/full), the device itself (`direct`). False with the reason when the target can
/// never be written (a folder).
bool recordingPlace(const std::string& target, std::string& written, bool& direct,
                    std::string& why);

/// The header of a WAV file of 32-bit float samples, `frames` sample frames long. A
/// `streaming` one (written to a pipe, which cannot go back to fill in the sizes) gives the
/// largest sizes, which readers of a stream take as "until it ends".
std::array<unsigned char, 58> floatWaveHeader(int channels, int rate, std::uint64_t frames,
                                              bool streaming);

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

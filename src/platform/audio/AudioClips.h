#pragma once
// The game's sound library: clips by name, loaded from the generated sound files on first
// use and shared from then on.
//
// Folders searched, in order: the build's own assets/sounds (where the generator writes),
// $SKYWAY_ASSETS/sounds, then assets/sounds of the source tree. A name resolves to
// <name>.wav or <name>.ogg in the first folder that has either. A file there that does not
// decode is refused with the reason; when the other format is there and decodes, it is used
// instead and the refused file is logged as an error.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace sky {

class AudioClips {
public:
    /// The library clip called `name`; null, with one logged error per name, when no folder
    /// has it or it does not decode.
    static AudioClipPtr get(std::string_view name);
    /// A library name, or a file path (absolute, or relative to the working folder or to a
    /// library folder). Null with the reason in `error`; nothing is logged. `unreadable` tells
    /// a file that is there but refused (damaged, or not a sound) from one that is missing.
    static AudioClipPtr find(std::string_view nameOrPath, std::string* error = nullptr,
                             bool* unreadable = nullptr);
    /// Whether `clip` is the library's own clip of its name (saved by name in files).
    static bool isLibraryClip(const AudioClipPtr& clip);
    static std::vector<std::string> searchFolders();
    /// Forgets every loaded clip (sources that hold one keep it).
    static void clear();
};

}  // namespace sky

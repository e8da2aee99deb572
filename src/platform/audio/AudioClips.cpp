/*
 * Turns clip names and file paths into shared clips through one process-wide library, built on
 * first use. Names and paths have separate caches, and a lookup tries its cache before touching
 * the disk. Only successful loads are stored, so a failed one is tried afresh on the next call.
 * get and find share the same name search and differ in how they report: get logs, find hands the
 * reason back.
 */
#include "platform/audio/AudioClips.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace sky {

namespace {

namespace fs = std::filesystem;

struct Library {
    std::map<std::string, AudioClipPtr, std::less<>> byName;
    std::map<std::string, AudioClipPtr, std::less<>> byPath;
    // Names whose failure get has already logged, so that a clip asked for every frame does not
    // flood the log.
    std::set<std::string, std::less<>> reported;
};

Library& library() {
    static Library lib;
    return lib;
}

// A bare file name with an extension counts as a path too: "horn.wav" goes to the path search,
// "horn" to the name search. Only find asks this; get takes its argument as a name.
bool looksLikePath(std::string_view s) {
    return s.find('/') != std::string_view::npos || s.find('\\') != std::string_view::npos ||
           fs::path(s).has_extension();
}

AudioClipPtr loadByPath(const std::string& path, std::string* error, bool* unreadable) {
    std::error_code ec;
    // Different spellings of one file, such as a/../b.wav and b.wav, should share one cache entry.
    // If the path cannot be resolved, the text as given is the key.
    std::string key = fs::weakly_canonical(fs::path(path), ec).string();
    if (ec) key = path;
    Library& lib = library();
    if (auto it = lib.byPath.find(key); it != lib.byPath.end()) return it->second;
    AudioClipPtr clip = AudioClip::load(path, error);
    if (clip)
        lib.byPath.emplace(key, clip);
    else if (unreadable)
        *unreadable = fs::is_regular_file(path, ec);
    return clip;
}

AudioClipPtr loadByName(std::string_view name, std::string* error, bool* unreadable) {
    Library& lib = library();
    if (auto it = lib.byName.find(name); it != lib.byName.end()) return it->second;
    std::string tried;
    for (const std::string& folder : AudioClips::searchFolders()) {
        // A damaged file is refused, and the other format in the same folder, when there is
        // one, stands in for it: one bad file dropped into the sounds must not silence a
        // clip that still has a good copy, nor stop the game.
        std::vector<std::string> refused;
        for (const char* ext : {".wav", ".ogg"}) {
            fs::path candidate = fs::path(folder) / (std::string(name) + ext);
            std::error_code ec;
            if (!fs::is_regular_file(candidate, ec)) continue;
            std::string why;
            AudioClipPtr clip = AudioClip::load(candidate.string(), &why);
            if (!clip) {
                refused.push_back(why);
                continue;
            }
            for (const std::string& bad : refused)
                Log::error("sound clip \"" + std::string(name) + "\": " + bad + "; using " +
                           candidate.string() + " instead");
            lib.byName.emplace(std::string(name), clip);
            return clip;
        }
        // A folder that holds only refused files ends the search: later folders are not tried, so
        // the damage is reported rather than hidden by another copy.
        if (!refused.empty()) {
            if (unreadable) *unreadable = true;
            if (error) {
                *error = "sound clip \"" + std::string(name) + "\" refused: " + refused[0];
                for (std::size_t i = 1; i < refused.size(); ++i) *error += "; " + refused[i];
            }
            return nullptr;
        }
        tried += (tried.empty() ? "" : ", ") + folder;
    }
    if (error)
        *error = "no sound clip \"" + std::string(name) + "\" (looked in " +
                 (tried.empty() ? std::string("no folder") : tried) + ")";
    return nullptr;
}

}  // namespace

std::vector<std::string> AudioClips::searchFolders() {
    std::vector<std::string> folders;
#ifdef SKYWAY_SOUNDS_DIR
    folders.emplace_back(SKYWAY_SOUNDS_DIR);
#endif
    if (const char* assets = std::getenv("SKYWAY_ASSETS"); assets && *assets)
        folders.push_back((fs::path(assets) / "sounds").string());
#ifdef SKYWAY_SOURCE_DIR
    folders.push_back((fs::path(SKYWAY_SOURCE_DIR) / "assets" / "sounds").string());
#endif
    return folders;
}

AudioClipPtr AudioClips::get(std::string_view name) {
    std::string why;
    AudioClipPtr clip = loadByName(name, &why, nullptr);
    // insert reports true only the first time a name goes in, which limits the log to one line per
    // name until clear.
    if (!clip && library().reported.insert(std::string(name)).second) Log::error(why);
    return clip;
}

AudioClipPtr AudioClips::find(std::string_view nameOrPath, std::string* error, bool* unreadable) {
    if (unreadable) *unreadable = false;
    if (nameOrPath.empty()) {
        if (error) *error = "empty sound clip name";
        return nullptr;
    }
    if (!looksLikePath(nameOrPath)) return loadByName(nameOrPath, error, unreadable);
    fs::path p(nameOrPath);
    std::error_code ec;
    // An absolute path goes to the loader even when nothing is there, so its error comes from the
    // load itself.
    if (p.is_absolute() || fs::is_regular_file(p, ec))
        return loadByPath(p.string(), error, unreadable);
    for (const std::string& folder : searchFolders()) {
        fs::path candidate = fs::path(folder) / p;
        if (fs::is_regular_file(candidate, ec))
            return loadByPath(candidate.string(), error, unreadable);
    }
    if (error) *error = "no sound file \"" + std::string(nameOrPath) + "\"";
    return nullptr;
}

// Compares identity, not content: a clip loaded by path is kept in the other cache and does not
// count, even if it came from the same file.
bool AudioClips::isLibraryClip(const AudioClipPtr& clip) {
    if (!clip) return false;
    const Library& lib = library();
    auto it = lib.byName.find(clip->name());
    return it != lib.byName.end() && it->second == clip;
}

void AudioClips::clear() {
    Library& lib = library();
    lib.byName.clear();
    lib.byPath.clear();
    lib.reported.clear();
}

}  // namespace sky

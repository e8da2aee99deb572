// The file side of scene and prefab loading: where the data files live and reading them
// under the rules for files from outside (FileRead.h).
#include <cstdlib>
#include <filesystem>

#include "platform/core/FileRead.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneFileInternal.h"

namespace sky {

namespace fs = std::filesystem;

namespace {

/// The "assets" folder beside the running program, or empty.
std::string besideProgram() {
#if defined(__linux__)
    // A packaged build carries its assets beside the program.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path() / "assets";
        if (fs::is_directory(dir, ec)) return dir.string();
    }
#endif
    return {};
}

}  // namespace

std::string assetsRoot() {
    if (const char* env = std::getenv("SKYWAY_ASSETS"); env && *env) return env;
    if (std::string dir = besideProgram(); !dir.empty()) return dir;
    return SKYWAY_SOURCE_DIR "/assets";
}

std::vector<std::string> assetRoots() {
    if (const char* env = std::getenv("SKYWAY_ASSETS"); env && *env) return {env};
    std::vector<std::string> roots;
    if (std::string dir = besideProgram(); !dir.empty()) roots.push_back(std::move(dir));
    roots.emplace_back(SKYWAY_SOURCE_DIR "/assets");
    return roots;
}

std::string assetPath(std::string_view relative) {
    if (!relative.empty() && relative.front() == '/') return std::string(relative);
    if (const char* env = std::getenv("SKYWAY_ASSETS"); env && *env)
        return std::string(env) + "/" + std::string(relative);
    // A build folder holds only the produced assets (the generated sounds); the hand-made
    // ones stay in the source tree. Take the file from wherever it is.
    if (std::string dir = besideProgram(); !dir.empty()) {
        std::string candidate = dir + "/" + std::string(relative);
        std::error_code ec;
        if (fs::exists(candidate, ec)) return candidate;
    }
    return SKYWAY_SOURCE_DIR "/assets/" + std::string(relative);
}

namespace scenefile {

// ---- files -----------------------------------------------------------------------------

std::string inQuotes(std::string_view s) {
    return quotedText(s);
}

bool readSceneFile(const std::string& path, std::size_t maxBytes, std::string& text,
                   std::string& why) {
    std::string file = path;
    if (path.empty() || path.front() != '/') {
        // Named by a data file (or like one): the asset rules apply.
        if (findAssetFile(assetRoots(), path, file, &why) != AssetLookup::Found) return false;
    }
    return readDataFile(file, maxBytes, text, &why);
}

bool parseJson(std::string_view text, const std::string& name, int maxDepth, Json& out,
               std::vector<std::string>& errors) {
    std::string why;
    if (parseJsonText(text, maxDepth, out, &why)) return true;
    errors.push_back(name + ": " + why);
    return false;
}

const PrefabSource& Session::prefab(const std::string& path) {
    auto& slot = prefabs[path];
    if (slot) return *slot;
    slot = std::make_unique<PrefabSource>();
    std::string text;
    if (!readSceneFile(path, options.maxFileBytes, text, slot->failure)) return *slot;
    if (!parseJson(text, printableText(path, 1100), options.maxDepth, slot->json, errors)) {
        slot->failure = "it is not valid JSON";
        return *slot;
    }
    slot->ok = true;
    return *slot;
}

}  // namespace scenefile
}  // namespace sky

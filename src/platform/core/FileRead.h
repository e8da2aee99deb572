#pragma once
// Reading the files that come from outside the program: the data files (scenes, prefabs,
// scene lists, car files, drive scripts, the preferences store) and the assets they name.
//
// Only regular files are read, and only up to a size limit, so a path that names a FIFO, a
// device (/dev/zero, /dev/urandom) or a directory costs a clear error instead of a hung start
// or all the memory there is. The file is opened without waiting (a FIFO with no writer
// would block the open itself) and the opened descriptor is checked, so what is checked is
// what is read.
//
// A file named inside a data file is an asset name: relative to the assets root, '/'
// between folders, no ".." steps, and it may not lead out of the root through a symbolic
// link either. Names are judged without looking at anything outside the root, so an error
// never tells whether some file outside it exists.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

using Json = nlohmann::json;

/// Largest data file read whole (4 MiB): far above any level, car or drive file a designer
/// writes, far below what would hurt a phone.
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{4} << 20;
/// Deepest nesting of JSON values accepted in a data file.
inline constexpr int kMaxJsonDepth = 64;

/// Why a file was not read.
enum class FileReadFault {
    None,
    Missing,         ///< no such file (or a folder on the way is missing)
    NotRegularFile,  ///< a directory, FIFO, device or socket
    TooLarge,        ///< over the size limit
    Unreadable,      ///< no permission, or the read failed
};

/// Reads the whole regular file at `path` (at most `maxBytes` bytes) into `out`. On failure
/// `error` gets the rule that refused it, worded to follow "<file>: " ("no such file", "it is
/// a directory, not a file", "it is a FIFO (named pipe); only regular files are read", "it is
/// larger than the limit of 4194304 bytes (4 MiB)", ...) and `fault` its kind.
bool readDataFile(const std::string& path, std::size_t maxBytes, std::string& out,
                  std::string* error, FileReadFault* fault = nullptr);

/// Parses JSON text, refusing nesting deeper than `maxDepth` and a key given twice in one
/// object (which a reader would otherwise quietly resolve to the last). On failure `error`
/// reads "line L, column C: message" for a syntax error and "/json/path: message" for the
/// others; text from the file in it is escaped.
bool parseJsonText(std::string_view text, int maxDepth, Json& out, std::string* error);

/// Whether `name` is written as an asset name may be: relative, '/' between folders, no ".."
/// step, no NUL; `why` gets the rule broken. Looks at no file.
bool validAssetPath(std::string_view name, std::string* why);

enum class AssetLookup {
    Found,
    Missing,  ///< no regular file of that name below any of the roots
    Refused,  ///< the name breaks a rule (written wrongly, or a link leads out of the root)
};

/// Finds the asset `name` below the first of `roots` that has it, following symbolic links
/// only while they stay inside that root. Found: `fullPath` is the file's path with every
/// link resolved, and it is a regular file. Otherwise `why` says what is wrong; a link that
/// leads out of the root is refused whatever lies at its end.
AssetLookup findAssetFile(const std::vector<std::string>& roots, std::string_view name,
                          std::string& fullPath, std::string* why);

/// The asset name of `fullPath` (as findAssetFile gives it) below one of `roots`; empty when
/// it lies in none of them.
std::string assetNameOf(const std::vector<std::string>& roots, std::string_view fullPath);

}  // namespace sky

#pragma once
// The stored preferences: ints, floats and strings under short string keys, kept in one JSON
// file in the user's data directory. Every set writes the whole file through at once and
// replaces it atomically, so a crash or power cut leaves the old file or the new one, never
// a broken one. A damaged file is set aside (never deleted) and the store starts empty.
// The file is read under the rules for data files (FileRead.h): a regular file of at most
// 4 MiB; a save that would make it larger is refused, so the next start can still read it.
// A second game process may start on the store while the first is saving: each writes its
// temporary under a name of its own and clears only those whose writer has gone.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sky {

class PrefsStore {
public:
    /// Loads `file`. A missing file is an empty store; its directory is only created on the
    /// first write, so merely running the game leaves nothing behind.
    explicit PrefsStore(std::filesystem::path file);

    // A read returns `def` when the key is absent or holds another type. A set replaces
    // whatever the key held before, whatever its type.
    int getInt(std::string_view key, int def) const;
    void setInt(std::string_view key, int value);
    float getFloat(std::string_view key, float def) const;
    void setFloat(std::string_view key, float value);
    std::string getString(std::string_view key, std::string_view def) const;
    void setString(std::string_view key, std::string_view value);

    /// For tests and tools; the game always reads with a default instead.
    bool hasKey(std::string_view key) const;

    const std::filesystem::path& path() const { return file_; }
    /// False once a write has failed and no later write succeeded: the values in memory
    /// are then ahead of the file.
    bool inSyncWithFile() const { return inSync_; }

    /// $XDG_DATA_HOME/skyway/prefs.json, else $HOME/.local/share/skyway/prefs.json.
    static std::filesystem::path defaultPath();
    /// The --prefs value wins, then $SKYWAY_PREFS, then defaultPath(). Empty values count
    /// as not given.
    static std::filesystem::path resolvePath(std::optional<std::filesystem::path> commandLine);

private:
    using Value = std::variant<int, float, std::string>;

    template <typename T>
    T get(std::string_view key, T def) const;
    void set(std::string_view key, Value value);

    void load();
    void clearStaleTemporaries();
    void setAside(const std::string& problem);
    bool save();

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool inSync_ = true;
    /// Off when an unreadable file could not be moved aside: a save would destroy it.
    bool persist_ = true;
};

}  // namespace sky

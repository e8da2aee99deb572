#include "platform/core/PrefsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "platform/core/FileRead.h"
#include "platform/core/Log.h"

namespace sky {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Values = std::map<std::string, std::variant<int, float, std::string>, std::less<>>;

const char* const kInts = "ints";
const char* const kFloats = "floats";
const char* const kStrings = "strings";

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

/// Quoted and escaped, so a key with control characters still makes a readable log line.
std::string jsonQuoted(std::string_view text) {
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

/// The text with every ill-formed UTF-8 sequence replaced by U+FFFD (one per maximal invalid
/// subpart, as Unicode recommends), or nothing when it was well-formed already. Callers may
/// hand us any bytes (typed text, a bad key); the file must stay valid JSON regardless, and
/// repairing here keeps the session's value the same as the one a restart reads back.
std::optional<std::string> repairedUtf8(std::string_view s) {
    std::string out;
    bool repaired = false;
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t need = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            if (c == 0xE0) lo = 0xA0;  // overlong
            if (c == 0xED) hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            if (c == 0xF0) lo = 0x90;  // overlong
            if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
        }
        std::size_t j = i + 1;
        std::size_t got = 0;
        while (got < need && j < s.size()) {
            const auto d = static_cast<unsigned char>(s[j]);
            if (d < (got == 0 ? lo : 0x80) || d > (got == 0 ? hi : 0xBF)) break;
            ++j;
            ++got;
        }
        if (need != 0 && got == need) {
            i = j;
            continue;
        }
        out.append(s.substr(copied, i - copied));
        out += "\xEF\xBF\xBD";
        repaired = true;
        i = j;
        copied = j;
    }
    if (!repaired) return std::nullopt;
    out.append(s.substr(copied));
    return out;
}

/// The double to put in the file for `f`. The shortest decimal that reads back as `f` keeps
/// the file readable ("0.1" rather than "0.10000000149011612"); the exact widening is the
/// fallback whenever the short form would not come back bit for bit.
double jsonNumber(float f) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, f);
    double shortest = 0.0;
    const auto read = std::from_chars(buffer, written.ptr, shortest);
    if (written.ec == std::errc() && read.ec == std::errc() &&
        std::bit_cast<std::uint32_t>(static_cast<float>(shortest)) ==
            std::bit_cast<std::uint32_t>(f))
        return shortest;
    return static_cast<double>(f);
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

fs::path directoryOf(const fs::path& file) {
    const fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

/// Makes a rename or a new entry in `dir` survive a power cut. Returns errno, 0 on success.
int syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

/// mkdir -p, syncing the parent of every directory it makes. Returns errno, 0 on success.
int makeDirectories(const fs::path& dir) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST) return errno;
        syncDirectory(directoryOf(*it));
    }
    return 0;
}

/// Names in `dir`; empty when it cannot be listed. Error codes throughout, as the range-for
/// form would throw from its increment.
std::vector<std::string> entryNames(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

/// N of an entry named "<prefix>N", or 0 when `entry` is not one.
long setAsideNumber(const std::string& entry, const std::string& prefix) {
    if (entry.size() <= prefix.size() || entry.size() > prefix.size() + 9 ||
        !entry.starts_with(prefix))
        return 0;
    long n = 0;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        if (entry[i] < '0' || entry[i] > '9') return 0;
        n = n * 10 + (entry[i] - '0');
    }
    return n;
}

/// A save in progress takes milliseconds; a temporary this old is left over whoever wrote it.
constexpr std::chrono::minutes kStaleTemporaryAge{10};

/// The process that writes the temporary `entry` ("<prefix><pid>-XXXXXX"), or 0 when
/// `entry` is not one.
pid_t temporaryWriter(const std::string& entry, const std::string& prefix) {
    if (!entry.starts_with(prefix)) return 0;
    const std::string_view rest = std::string_view(entry).substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 9 || rest.size() != dash + 7)
        return 0;
    pid_t pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

/// Checks the document's shape and fills `out`; returns what is wrong, empty when nothing.
std::string readValues(const json& doc, Values& out) {
    if (!doc.is_object()) return "the top level is not an object";
    for (const auto& [section, members] : doc.items()) {
        if (section != kInts && section != kFloats && section != kStrings)
            return "unknown member " + jsonQuoted(section);
        if (!members.is_object()) return jsonQuoted(section) + " is not an object";
        for (const auto& [key, value] : members.items()) {
            const std::string where = jsonQuoted(section) + " entry " + jsonQuoted(key);
            if (out.find(key) != out.end()) return where + " repeats a key of another type";
            if (section == kInts) {
                bool fits = false;
                if (value.is_number_unsigned())
                    fits = value.get<std::uint64_t>() <=
                           static_cast<std::uint64_t>(std::numeric_limits<int>::max());
                else if (value.is_number_integer())
                    fits = value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                           value.get<std::int64_t>() <= std::numeric_limits<int>::max();
                if (!fits) return where + " is not an int";
                out.emplace(key, value.get<int>());
            } else if (section == kFloats) {
                // Anything that rounds to a finite float is fine: the short form of the
                // largest float ("3.4028235e+38") lies just above it as a double.
                const double maxFloat = std::numeric_limits<float>::max();
                const double roundsToInfinity = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
                const double d = value.is_number() ? value.get<double>() : NAN;
                if (!(std::fabs(d) < roundsToInfinity)) return where + " is not a float";
                out.emplace(key, static_cast<float>(std::clamp(d, -maxFloat, maxFloat)));
            } else {
                if (!value.is_string()) return where + " is not a string";
                out.emplace(key, value.get<std::string>());
            }
        }
    }
    return {};
}

}  // namespace

PrefsStore::PrefsStore(fs::path file) : file_(std::move(file)) {
    load();
}

template <typename T>
T PrefsStore::get(std::string_view key, T def) const {
    const auto repaired = repairedUtf8(key);
    const auto it = values_.find(repaired ? std::string_view(*repaired) : key);
    if (it == values_.end()) return def;
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : def;
}

int PrefsStore::getInt(std::string_view key, int def) const {
    return get<int>(key, def);
}

float PrefsStore::getFloat(std::string_view key, float def) const {
    return get<float>(key, def);
}

std::string PrefsStore::getString(std::string_view key, std::string_view def) const {
    return get<std::string>(key, std::string(def));
}

bool PrefsStore::hasKey(std::string_view key) const {
    const auto repaired = repairedUtf8(key);
    return values_.find(repaired ? std::string_view(*repaired) : key) != values_.end();
}

void PrefsStore::setInt(std::string_view key, int value) {
    set(key, value);
}

void PrefsStore::setFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        // JSON has no spelling for these; writing one would break the file for every key.
        Log::error("preferences key " + jsonQuoted(key) +
                   ": refusing to store the non-finite float " +
                   (std::isnan(value) ? "nan" : "inf") + "; the key keeps its previous value");
        return;
    }
    set(key, value);
}

void PrefsStore::setString(std::string_view key, std::string_view value) {
    if (auto repaired = repairedUtf8(value)) {
        Log::warning("preferences key " + jsonQuoted(key) +
                     ": the string is not valid UTF-8; invalid bytes replaced with U+FFFD");
        set(key, std::move(*repaired));
        return;
    }
    set(key, std::string(value));
}

void PrefsStore::set(std::string_view key, Value value) {
    const auto repaired = repairedUtf8(key);
    const std::string_view k = repaired ? std::string_view(*repaired) : key;
    if (auto it = values_.find(k); it != values_.end())
        it->second = std::move(value);
    else
        values_.emplace(std::string(k), std::move(value));
    save();
}

void PrefsStore::load() {
    clearStaleTemporaries();

    std::string text, why;
    FileReadFault fault = FileReadFault::None;
    if (!readDataFile(file_.string(), kMaxDataFileBytes, text, &why, &fault)) {
        switch (fault) {
            case FileReadFault::Missing:
                return;  // no file, or not even its directory yet: a fresh install
            case FileReadFault::NotRegularFile:
                // Whatever it is (a directory, a FIFO, a device), it is not ours to replace.
                persist_ = false;
                inSync_ = false;
                Log::error("preferences file " + file_.string() + " is refused (" + why +
                           "); starting empty; changes will not be saved this session");
                return;
            case FileReadFault::TooLarge:
                setAside("larger than the limit of " + std::to_string(kMaxDataFileBytes) +
                         " bytes (4 MiB)");
                return;
            default:
                setAside("unreadable (" + why + ")");
                return;
        }
    }
    if (text.empty()) {
        setAside("corrupt (the file is empty)");
        return;
    }
    json doc;
    if (!parseJsonText(text, kMaxJsonDepth, doc, &why)) {
        setAside("corrupt (" + why + ")");
        return;
    }
    Values values;
    if (const std::string problem = readValues(doc, values); !problem.empty()) {
        setAside("corrupt (" + problem + ")");
        return;
    }
    values_ = std::move(values);
}

void PrefsStore::clearStaleTemporaries() {
    // A temporary is left behind by a crash in the middle of a save, when the real file is
    // still intact (that is what they are for). But one may also be another game process's
    // save under way at this very moment, and taking it away would make that save fail: only
    // a temporary whose writer has gone, or one far older than any save takes (the writer's
    // process number may have been given to another program since), is cleared.
    const fs::path dir = directoryOf(file_);
    const std::string prefix = file_.filename().string() + ".tmp-";
    const auto now = std::chrono::system_clock::now();
    for (const std::string& name : entryNames(dir)) {
        const pid_t writer = temporaryWriter(name, prefix);
        if (writer <= 0) continue;  // not one of ours
        bool stale = ::kill(writer, 0) != 0 && errno == ESRCH;
        if (!stale) {
            struct stat info {};
            if (::lstat((dir / name).c_str(), &info) != 0) continue;
            const auto written = std::chrono::system_clock::from_time_t(info.st_mtime);
            stale = now - written > kStaleTemporaryAge;
        }
        if (stale) ::unlink((dir / name).c_str());
    }
}

void PrefsStore::setAside(const std::string& problem) {
    const fs::path dir = directoryOf(file_);
    const std::string prefix = file_.filename().string() + ".corrupt-";
    // One past the highest number there, so the set-asides keep their order even when the
    // player has deleted some of the older ones.
    long highest = 0;
    for (const std::string& name : entryNames(dir))
        highest = std::max(highest, setAsideNumber(name, prefix));
    fs::path target = file_;
    target += ".corrupt-" + std::to_string(highest + 1);

    const std::string what = "preferences file " + file_.string() + " is " + problem;
    if (::rename(file_.c_str(), target.c_str()) != 0) {
        // A save would replace the file we could not keep, so nothing is written at all.
        Log::error(what + "; could not move it aside to " + target.string() + " (" +
                   errnoText(errno) + "); starting empty; changes will not be saved this session");
        persist_ = false;
        inSync_ = false;
        return;
    }
    syncDirectory(dir);
    Log::warning(what + "; moved aside to " + target.string() + "; starting empty");
}

bool PrefsStore::save() {
    if (!persist_) return false;
    json doc = {{kInts, json::object()}, {kFloats, json::object()}, {kStrings, json::object()}};
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value))
            doc[kInts][key] = *i;
        else if (const float* f = std::get_if<float>(&value))
            doc[kFloats][key] = jsonNumber(*f);
        else
            doc[kStrings][key] = std::get<std::string>(value);
    }
    const std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    const auto fail = [this](const std::string& step, int error) {
        Log::error("could not save preferences file " + file_.string() + " (" + step + ": " +
                   errnoText(error) + "); the change holds for this session only");
        inSync_ = false;
        return false;
    };
    if (text.size() > kMaxDataFileBytes) {
        // The next start would refuse a file this large: keep the one there.
        Log::error("could not save preferences file " + file_.string() + " (it would be " +
                   std::to_string(text.size()) + " bytes, larger than the limit of " +
                   std::to_string(kMaxDataFileBytes) +
                   " bytes (4 MiB)); the change holds for this session only");
        inSync_ = false;
        return false;
    }

    // A complete new file beside the old one, swapped in by rename(), which is atomic:
    // whenever the process dies, the real file is the old one or the new one.
    const fs::path dir = directoryOf(file_);
    if (const int error = makeDirectories(dir); error != 0)
        return fail("create directory " + dir.string(), error);
    // Named after the writer (see clearStaleTemporaries), with a unique tail.
    std::string temp = file_.string() + ".tmp-" + std::to_string(::getpid()) + "-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail("create " + temp, errno);
    const auto abandon = [&](const std::string& step, int error) {
        ::unlink(temp.c_str());
        return fail(step + " " + temp, error);
    };
    // Without the fsync a power cut soon after the rename can leave the name on an empty file.
    if (!writeAll(fd, text) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return abandon("write", error);
    }
    if (::close(fd) != 0) return abandon("close", errno);
    if (::rename(temp.c_str(), file_.c_str()) != 0) return abandon("rename", errno);
    if (const int error = syncDirectory(dir); error != 0)
        Log::warning("preferences file " + file_.string() + " saved, but syncing " + dir.string() +
                     " failed (" + errnoText(error) + "); a power cut may undo the change");
    inSync_ = true;
    return true;
}

fs::path PrefsStore::defaultPath() {
    const fs::path tail = fs::path("skyway") / "prefs.json";
    // A relative XDG_DATA_HOME is invalid and the XDG rules say to ignore it.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / tail;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / tail;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return fs::path(pw->pw_dir) / ".local" / "share" / tail;
    return tail;
}

fs::path PrefsStore::resolvePath(std::optional<fs::path> commandLine) {
    if (commandLine && !commandLine->empty()) return *commandLine;
    if (const char* env = std::getenv("SKYWAY_PREFS"); env && *env) return fs::path(env);
    return defaultPath();
}

}  // namespace sky

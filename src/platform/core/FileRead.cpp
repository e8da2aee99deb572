#include "platform/core/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <system_error>

#include "platform/core/Fields.h"

namespace sky {

namespace fs = std::filesystem;

namespace {

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

std::string sizeText(std::size_t bytes) {
    std::string s = std::to_string(bytes) + " bytes";
    constexpr std::size_t mib = std::size_t{1} << 20;
    if (bytes >= mib && bytes % mib == 0) s += " (" + std::to_string(bytes / mib) + " MiB)";
    return s;
}

/// What a file of this type is, for a refusal; empty for a regular file.
std::string notRegularText(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "it is a directory, not a file";
    const char* kind = S_ISFIFO(mode)   ? "a FIFO (named pipe)"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "not a regular file";
    return std::string("it is ") + kind + ", not a regular file; only regular files are read";
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool readDataFile(const std::string& path, std::size_t maxBytes, std::string& out,
                  std::string* error, FileReadFault* fault) {
    out.clear();
    if (fault) *fault = FileReadFault::None;
    const auto fail = [&](FileReadFault f, std::string why) {
        if (error) *error = std::move(why);
        if (fault) *fault = f;
        out.clear();
        return false;
    };
    if (path.empty()) return fail(FileReadFault::Missing, "no file name given");
    // The system would read the name only up to the NUL: that is another file.
    if (path.find('\0') != std::string::npos)
        return fail(FileReadFault::Missing, "a file name may not hold a NUL byte");

    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, forever.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) return fail(FileReadFault::Missing, "no such file");
        if (e == ENXIO)  // a socket, or a device with nothing behind it
            return fail(FileReadFault::NotRegularFile,
                        "it is not a regular file; only regular files are read");
        return fail(FileReadFault::Unreadable, "cannot open it (" + errnoText(e) + ")");
    }
    Descriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(FileReadFault::Unreadable, "cannot look at it (" + errnoText(errno) + ")");
    if (std::string what = notRegularText(info.st_mode); !what.empty())
        return fail(FileReadFault::NotRegularFile, what);
    const std::string tooLarge = "it is larger than the limit of " + sizeText(maxBytes);
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return fail(FileReadFault::TooLarge, tooLarge);

    // The size is only a hint: the file may grow while it is read, and some (those of /proc)
    // report none. The limit holds for the bytes actually read.
    out.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(FileReadFault::Unreadable, "read error (" + errnoText(errno) + ")");
        }
        if (out.size() + static_cast<std::size_t>(n) > maxBytes)
            return fail(FileReadFault::TooLarge, tooLarge);
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// ---- JSON ------------------------------------------------------------------------------

namespace {

std::string escapeKey(std::string_view key) {
    // JSON pointer escaping, so that a key holding '/' keeps the path readable.
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Builds the document from the parser's events. Doing it here rather than with the library's
// own builder lets a file be refused as soon as it nests too deep (before it costs memory or
// stack further on), names the JSON path of the fault, and catches duplicate keys, which the
// library would silently resolve to the last one.
class DocumentBuilder {
public:
    DocumentBuilder(Json& root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(Json::number_integer_t v) { return put(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return put(v); }
    bool string(Json::string_t& v) { return put(std::move(v)); }
    bool binary(Json::binary_t&) {
        fail("binary values are not JSON");
        return false;
    }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& k) {
        if (stack_.back()->contains(k)) {
            path_.push_back(escapeKey(k));
            fail("duplicate key " + quotedText(k));
            return false;
        }
        key_ = std::move(k);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) {
        position_ = position;
        std::string what = ex.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 4: syntax ..."
        if (auto b = what.find("] "); what.rfind("[json.exception", 0) == 0 && b != what.npos)
            what.erase(0, b + 2);
        if (what.rfind("parse error", 0) == 0)
            if (auto c = what.find(": "); c != what.npos) what.erase(0, c + 2);
        message_ = printableText(what, 200);
        syntax_ = true;
        return false;
    }

    bool syntax() const { return syntax_; }
    std::size_t position() const { return position_; }
    const std::string& message() const { return message_; }
    std::string path() const {
        if (path_.empty()) return "/";
        std::string p;
        for (const auto& s : path_) p += "/" + s;
        return p;
    }

private:
    Json* put(Json v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return &top.back();
        }
        Json& slot = top[key_];
        slot = std::move(v);
        return &slot;
    }
    bool open(Json v) {
        if (!stack_.empty()) {
            const Json& top = *stack_.back();
            path_.push_back(top.is_array() ? std::to_string(top.size()) : escapeKey(key_));
        }
        if (static_cast<int>(stack_.size()) >= maxDepth_) {
            fail("nesting deeper than " + std::to_string(maxDepth_) + " levels");
            return false;
        }
        stack_.push_back(put(std::move(v)));
        return true;
    }
    bool close() {
        stack_.pop_back();
        if (!path_.empty() && !stack_.empty()) path_.pop_back();
        return true;
    }
    void fail(std::string m) { message_ = std::move(m); }

    Json& root_;
    int maxDepth_;
    std::vector<Json*> stack_;  // the open containers, innermost last
    std::vector<std::string> path_;
    std::string key_;
    std::string message_;
    std::size_t position_ = 0;
    bool syntax_ = false;
};

std::string lineAndColumn(std::string_view text, std::size_t position) {
    // The parser reports the count of bytes read, the offending one included; at the end of
    // the input that is one past the last byte, which is where the place then points.
    std::size_t end = std::min(position > 0 ? position - 1 : 0, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

bool parseJsonText(std::string_view text, int maxDepth, Json& out, std::string* error) {
    out = Json();
    DocumentBuilder builder(out, maxDepth);
    bool ok = Json::sax_parse(text.begin(), text.end(), &builder,
                              nlohmann::detail::input_format_t::json, true, false);
    if (ok) return true;
    if (error) {
        if (builder.syntax())
            *error = lineAndColumn(text, builder.position()) + ": " + builder.message();
        else
            *error = printableText(builder.path(), 4096) + ": " + builder.message();
    }
    out = Json();
    return false;
}

// ---- asset names -----------------------------------------------------------------------

bool validAssetPath(std::string_view p, std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (p.empty()) return fail("an empty file path");
    if (p.size() > 1024) return fail("a file path longer than 1024 characters");
    if (p.front() == '/') return fail("file paths are relative to the assets root");
    if (p.find('\\') != std::string_view::npos || p.find('\0') != std::string_view::npos)
        return fail("file paths use '/' between folders");
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string_view::npos) end = p.size();
        if (p.substr(start, end - start) == "..")
            return fail("file paths may not leave the assets root");
        start = end + 1;
    }
    return true;
}

namespace {

void prependSteps(std::deque<std::string>& steps, std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    steps.insert(steps.begin(), parts.begin(), parts.end());
}

std::string joined(const std::string& root, const std::vector<std::string>& steps) {
    std::string out = root;
    for (const std::string& s : steps) out += "/" + s;
    return out;
}

/// Whether `target` lies inside `root`; `rest` gets the part below it, without a leading
/// '/' ("" for the root itself).
bool below(std::string_view target, std::string_view root, std::string_view& rest) {
    if (root.empty() || target.substr(0, root.size()) != root) return false;
    rest = target.substr(root.size());
    if (root.back() == '/') return true;
    if (!rest.empty() && rest.front() != '/') return false;  // "/assets2" is not in "/assets"
    if (!rest.empty()) rest.remove_prefix(1);
    return true;
}

/// One root. Every path looked at is inside the root: the steps already taken have each been
/// seen not to be links, and a link's target is taken apart by hand, never handed to the
/// system whole, so the walk never touches anything outside.
AssetLookup findBelow(const std::string& root, std::string_view name, std::string& fullPath,
                      std::string* why) {
    const auto refuse = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return AssetLookup::Refused;
    };
    const auto missing = [&] {
        if (why) *why = "no such file";
        return AssetLookup::Missing;
    };
    std::error_code ec;
    const fs::path canonicalRoot = fs::canonical(root, ec);
    if (ec) return missing();
    const std::string base = canonicalRoot.string();
    const std::string given = fs::absolute(root, ec).lexically_normal().string();
    const std::string leavesRoot = "it leads out of the assets root through a symbolic link";

    std::deque<std::string> steps;
    prependSteps(steps, name);
    std::vector<std::string> taken;
    int links = 0;
    while (!steps.empty()) {
        std::string step = std::move(steps.front());
        steps.pop_front();
        if (step.empty() || step == ".") continue;
        if (step == "..") {
            // Only a link's target can hold one: the name itself was checked.
            if (taken.empty()) return refuse(leavesRoot);
            taken.pop_back();
            continue;
        }
        const std::string here = joined(base, taken) + "/" + step;
        struct stat info {};
        if (::lstat(here.c_str(), &info) != 0) return missing();
        if (S_ISLNK(info.st_mode)) {
            if (++links > 40) return refuse("it passes through more than 40 symbolic links");
            std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0) + 256,
                               '\0');
            const ssize_t n = ::readlink(here.c_str(), target.data(), target.size());
            if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return missing();
            target.resize(static_cast<std::size_t>(n));
            if (target.front() == '/') {
                std::string_view rest;
                if (!below(target, base, rest) && !below(target, given, rest))
                    return refuse(leavesRoot);
                taken.clear();
                prependSteps(steps, rest);
            } else {
                prependSteps(steps, target);
            }
            continue;
        }
        if (!steps.empty() && !S_ISDIR(info.st_mode)) return missing();
        taken.push_back(std::move(step));
        if (steps.empty()) {
            if (std::string what = notRegularText(info.st_mode); !what.empty()) return refuse(what);
        }
    }
    if (taken.empty()) return refuse("it is a directory, not a file");
    fullPath = joined(base, taken);
    return AssetLookup::Found;
}

}  // namespace

AssetLookup findAssetFile(const std::vector<std::string>& roots, std::string_view name,
                          std::string& fullPath, std::string* why) {
    if (!validAssetPath(name, why)) return AssetLookup::Refused;
    for (const std::string& root : roots) {
        const AssetLookup found = findBelow(root, name, fullPath, why);
        if (found != AssetLookup::Missing) return found;
    }
    if (why) *why = "no such file";
    return AssetLookup::Missing;
}

std::string assetNameOf(const std::vector<std::string>& roots, std::string_view fullPath) {
    std::error_code ec;
    const std::string file = fs::weakly_canonical(fs::path(fullPath), ec).string();
    if (ec) return {};
    for (const std::string& root : roots) {
        const std::string base = fs::canonical(root, ec).string();
        std::string_view rest;
        if (!ec && below(file, base, rest) && !rest.empty()) return std::string(rest);
    }
    return {};
}

}  // namespace sky

// The file side of scene and prefab loading: where the data files live, which paths a file
// may name, reading a file within its size limit, and parsing JSON with errors that name the
// line and column (syntax) or the JSON path (nesting, duplicate keys).
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

bool readFileText(const std::string& fullPath, std::size_t maxBytes, std::string& text,
                  std::string& why) {
    std::error_code ec;
    fs::file_status st = fs::status(fullPath, ec);
    if (ec || !fs::exists(st)) {
        why = "no such file";
        return false;
    }
    if (!fs::is_regular_file(st)) {
        why = "not a regular file";
        return false;
    }
    std::uintmax_t size = fs::file_size(fullPath, ec);
    if (ec) {
        why = "cannot read its size";
        return false;
    }
    if (size > maxBytes) {
        why = "file of " + std::to_string(size) + " bytes is larger than the limit of " +
              std::to_string(maxBytes);
        return false;
    }
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        why = "cannot open it";
        return false;
    }
    text.assign(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        why = "read error";
        return false;
    }
    return true;
}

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
            fail("duplicate key " + inQuotes(k));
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
    // The parser reports the count of bytes read, the offending one included.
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

bool parseJson(std::string_view text, const std::string& name, int maxDepth, Json& out,
               std::vector<std::string>& errors) {
    out = Json();
    DocumentBuilder builder(out, maxDepth);
    bool ok = Json::sax_parse(text.begin(), text.end(), &builder,
                              nlohmann::detail::input_format_t::json, true, false);
    if (ok) return true;
    if (builder.syntax())
        errors.push_back(name + ": " + lineAndColumn(text, builder.position()) + ": " +
                         builder.message());
    else
        errors.push_back(name + ": " + printableText(builder.path(), 4096) + ": " +
                         builder.message());
    out = Json();
    return false;
}

const PrefabSource& Session::prefab(const std::string& path) {
    auto& slot = prefabs[path];
    if (slot) return *slot;
    slot = std::make_unique<PrefabSource>();
    std::string text;
    if (!readFileText(assetPath(path), options.maxFileBytes, text, slot->failure)) return *slot;
    if (!parseJson(text, printableText(path, 1100), options.maxDepth, slot->json, errors)) {
        slot->failure = "it is not valid JSON";
        return *slot;
    }
    slot->ok = true;
    return *slot;
}

}  // namespace scenefile
}  // namespace sky

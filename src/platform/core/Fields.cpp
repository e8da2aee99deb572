/*
 * Turns numbers and file text into message text, and keeps the path and message lists of a running
 * load. Readers push a key or index on the way in and pop it on the way out, so a message raised
 * in between names the place it concerns. Text from the file goes through one escaping routine
 * before it reaches a message, and references wait as fixups until the caller runs them.
 */
#include "platform/core/Fields.h"

#include <cstdio>
#include <cstdlib>

namespace sky {

namespace {

// Paths are bounded by the nesting limit of the files; this only keeps a message sane.
constexpr std::size_t kPathLongest = 4096;

// Length of the UTF-8 character starting at s[i], or 0 when the bytes there are not one.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    std::size_t n = b < 0x80                 ? 1
                    : b >= 0xC2 && b <= 0xDF ? 2
                    : b >= 0xE0 && b <= 0xEF ? 3
                    : b >= 0xF0 && b <= 0xF4 ? 4
                                             : 0;
    // The length check comes before the loop below, which reads the continuation bytes: a
    // character cut off at the end of the text counts as invalid.
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF.
    if (n == 3 && b == 0xE0 && byte(i + 1) < 0xA0) return 0;
    if (n == 3 && b == 0xED && byte(i + 1) >= 0xA0) return 0;
    if (n == 4 && b == 0xF0 && byte(i + 1) < 0x90) return 0;
    if (n == 4 && b == 0xF4 && byte(i + 1) >= 0x90) return 0;
    return n;
}

std::string printable(std::string_view s, std::size_t longest, bool& cut) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    cut = false;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = utf8Length(s, i);
        auto b = static_cast<unsigned char>(s[i]);
        bool raw = n > 1 || (n == 1 && b >= 0x20 && b != 0x7F);
        // An invalid byte is taken alone, so decoding picks up again at the very next byte.
        std::size_t taken = raw ? n : 1;
        // The limit counts bytes of the source, so an escaped byte costs one though it prints as
        // four. With a limit of 4, three letters and a two-byte character give only the letters,
        // since 3 + 2 > 4.
        if (i + taken > longest) {
            cut = true;
            break;
        }
        if (raw) {
            out.append(s.substr(i, n));
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        i += taken;
    }
    return out;
}

}  // namespace

std::string numberText(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    char buf[40];
    // Below 1e15 a double holds whole numbers exactly and the cast fits a long long.
    if (std::floor(d) == d && std::fabs(d) < 1e15) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
        return buf;
    }
    // Tries ever more digits until the text reads back equal: 2.5 fails as "2" and stops at "2.5".
    // Seventeen digits are enough for any double.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
}

std::string numberText(float f) {
    if (!std::isfinite(f) || (std::floor(f) == f && std::fabs(f) < 1e15f))
        return numberText(static_cast<double>(f));
    // The digits of the float itself: 0.05f reads "0.05", not the double it widens to.
    char buf[40];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    return buf;
}

std::string printableText(std::string_view s, std::size_t longest) {
    bool cut = false;
    return printable(s, longest, cut);
}

std::string quotedText(std::string_view s, std::size_t longest) {
    bool cut = false;
    std::string body = printable(s, longest, cut);
    return "\"" + body + (cut ? "...\"" : "\"");
}

// Keys are escaped on entry, so a '/' inside a key cannot pass for a level of the path: "a/b" is
// stored as "a~1b".
void ReadContext::push(std::string_view key) {
    std::string k;
    k.reserve(key.size());
    for (char c : key) {
        if (c == '~')
            k += "~0";
        else if (c == '/')
            k += "~1";
        else
            k += c;
    }
    path_.push_back(std::move(k));
}

std::string ReadContext::path() const {
    if (path_.empty()) return "/";
    std::string p;
    for (const auto& s : path_) {
        p += '/';
        p += s;
    }
    return p;
}

void ReadContext::error(std::string_view message) {
    errorAt(path(), message);
}

// The path is made printable here but the message is added as it is, so callers must escape file
// text they put into it.
void ReadContext::errorAt(std::string_view where, std::string_view message) {
    if (errors.size() >= maxMessages) {
        // Only the first dropped error adds the notice, but the counter rises each time, so
        // comparing errorCount before and after a read still shows a failure.
        if (droppedErrors_++ == 0)
            errors.push_back(file + ": " + printableText(where, kPathLongest) +
                             ": further errors not shown");
        return;
    }
    errors.push_back(file + ": " + printableText(where, kPathLongest) + ": " +
                     std::string(message));
}

void ReadContext::warning(std::string_view message) {
    warningAt(path(), message);
}

void ReadContext::warningAt(std::string_view where, std::string_view message) {
    if (warnings.size() >= maxMessages) {
        if (droppedWarnings_++ == 0)
            warnings.push_back(file + ": " + printableText(where, kPathLongest) +
                               ": further warnings not shown");
        return;
    }
    warnings.push_back(file + ": " + printableText(where, kPathLongest) + ": " +
                       std::string(message));
}

void ReadContext::runFixups() {
    // The list is moved out first, so a fixup that adds another does not disturb this loop; the
    // new one waits for the next call.
    auto work = std::move(fixups);
    fixups.clear();
    for (auto& f : work) f();
}

}  // namespace sky

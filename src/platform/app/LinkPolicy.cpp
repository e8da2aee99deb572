/*
 * Decides whether a link may be opened and prepares links for quoting in a log. linkRefusal
 * returns the first reason that applies, and callers read an empty string as acceptance. The
 * scheme it quotes comes from the link itself, so it goes through quotedLink too.
 */
#include "platform/app/LinkPolicy.h"

#include <cctype>

namespace sky {
namespace {

constexpr std::size_t kMaxLinkLength = 2048;   ///< characters; longer is no store link
constexpr std::size_t kMaxQuotedLength = 200;  ///< characters kept in a log line

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower is undefined for negative values other than EOF, so each char is made unsigned
    // first.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string linkRefusal(std::string_view url) {
    if (url.empty()) return "the link is empty";
    if (url.size() > kMaxLinkLength) return "the link is longer than 2048 characters";
    // Bytes from 0x80 up pass, so unencoded UTF-8 text is not refused here.
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return "the link contains spaces or control characters";
    }
    const auto colon = url.find(':');
    if (colon == std::string_view::npos)
        return "the link has no scheme; only https: links are opened";
    const std::string_view scheme = url.substr(0, colon);
    if (!equalsIgnoringCase(scheme, "https"))
        return "the scheme \"" + quotedLink(scheme) + ":\" is not https:";
    const std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//" || rest.size() == 2 || rest[2] == '/' || rest[2] == '?' ||
        rest[2] == '#')
        return "the link names no host";
    return {};
}

std::string quotedLink(std::string_view url) {
    std::string out;
    // A link of 200 bytes is kept whole; one of 201 loses its last byte and gains "...".
    for (char c : url.substr(0, kMaxQuotedLength)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (url.size() > kMaxQuotedLength) out += "...";
    return out;
}

}  // namespace sky

#pragma once
// Which links the game may open. Only https: links to a host leave the game; every other
// scheme (file:, javascript:, intent:, plain http:, custom schemes) could reach local files
// or other apps, so it is refused.
#include <string>
#include <string_view>

namespace sky {

/// Why `url` may not be opened, or an empty string when it may.
std::string linkRefusal(std::string_view url);

/// The link made safe to quote in a log line: control characters shown as '?', and cut
/// short when very long.
std::string quotedLink(std::string_view url);

}  // namespace sky

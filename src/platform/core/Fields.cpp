#include "platform/core/Fields.h"

namespace sky {

std::string ReadContext::path() const {
    if (path_.empty()) return "/";
    std::string p;
    for (const auto& s : path_) {
        p += '/';
        p += s;
    }
    return p;
}

void ReadContext::error(std::string_view message) { errorAt(path(), message); }

void ReadContext::errorAt(std::string_view where, std::string_view message) {
    if (errors.size() >= maxMessages) {
        if (droppedErrors_++ == 0)
            errors.push_back(file + ": " + std::string(where) + ": further errors not shown");
        return;
    }
    errors.push_back(file + ": " + std::string(where) + ": " + std::string(message));
}

void ReadContext::warning(std::string_view message) {
    if (warnings.size() >= maxMessages) {
        if (droppedWarnings_++ == 0)
            warnings.push_back(file + ": " + path() + ": further warnings not shown");
        return;
    }
    warnings.push_back(file + ": " + path() + ": " + std::string(message));
}

void ReadContext::runFixups() {
    auto work = std::move(fixups);
    fixups.clear();
    for (auto& f : work) f();
}

}  // namespace sky

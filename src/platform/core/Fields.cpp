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

void ReadContext::error(std::string_view message) {
    errors.push_back(file + ": " + path() + ": " + std::string(message));
}

void ReadContext::warning(std::string_view message) {
    warnings.push_back(file + ": " + path() + ": " + std::string(message));
}

void ReadContext::runFixups() {
    auto work = std::move(fixups);
    fixups.clear();
    for (auto& f : work) f();
}

}  // namespace sky

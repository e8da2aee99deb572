#pragma once
// One linked GPU program and the locations of its uniforms, looked up once after linking.
// GL headers stay out of this header so the rest of the engine never sees them.
#include <string>
#include <string_view>
#include <unordered_map>

namespace sky {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links `header` + `vertex` and `header` + `fragment`; false with `error`
    /// holding the driver's log (naming the program and the stage) on failure.
    bool build(std::string_view name, const char* header, const char* vertex, const char* fragment,
               std::string& error);
    unsigned id() const { return id_; }
    /// -1 when the program lacks the uniform (or the driver optimised it away).
    int uniform(const char* name) const;
    /// Points a sampler uniform at a texture unit (binds the program).
    void setSampler(const char* name, int unit) const;

private:
    unsigned id_ = 0;
    mutable std::unordered_map<std::string, int> locations_;
};

}  // namespace sky

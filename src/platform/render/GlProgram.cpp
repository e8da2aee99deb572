/*
 * Turns shader source into a linked GL program and remembers its uniform locations by name.
 * build() compiles both stages with the same header in front and replaces the held program only
 * once linking has succeeded, so a failed rebuild leaves the earlier program and its locations in
 * use. uniform() fills the location cache on first request, misses included, and setSampler() goes
 * through it.
 */
#include "platform/render/GlProgram.h"

#include <epoxy/gl.h>

#include <vector>

namespace sky {
namespace {

std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length GL reports counts the closing zero byte, so 1 also means an empty log.
    if (length <= 1) return "(no log)";
    std::vector<char> text(static_cast<std::size_t>(length));
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

GLuint compile(GLenum stage, const char* header, const char* body, std::string& error) {
    GLuint s = glCreateShader(stage);
    const char* parts[2] = {header, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " stage: " + infoLog(s, false);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(std::string_view name, const char* header, const char* vertex,
                      const char* fragment, std::string& error) {
    std::string stageError;
    GLuint vs = compile(GL_VERTEX_SHADER, header, vertex, stageError);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, header, fragment, stageError) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        error = "program " + std::string(name) + ", " + stageError;
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // This only marks the shaders for deletion: GL keeps an attached shader until its program is
    // deleted, so the link is unaffected and neither path below has to clean them up.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = "program " + std::string(name) + ", link: " + infoLog(p, true);
        glDeleteProgram(p);
        return false;
    }
    if (id_) glDeleteProgram(id_);
    id_ = p;
    // Locations belong to one linked program; the old ones could point at other uniforms in the
    // new one.
    locations_.clear();
    return true;
}

int GlProgram::uniform(const char* name) const {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    int loc = id_ ? glGetUniformLocation(id_, name) : -1;
    locations_.emplace(name, loc);
    return loc;
}

void GlProgram::setSampler(const char* name, int unit) const {
    glUseProgram(id_);
    int loc = uniform(name);
    if (loc >= 0) glUniform1i(loc, unit);
}

}  // namespace sky

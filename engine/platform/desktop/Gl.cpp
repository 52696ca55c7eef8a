/*
 * Turns shader sources into a linked program and reports GL errors through the log. BuildProgram
 * compiles both stages with Compile and links them, using 0 as the failure value throughout; a GL
 * context must be current.
 */
#include "engine/platform/desktop/Gl.h"

#include <cstdio>

#include "engine/core/Log.h"

namespace engine::desktop {

namespace {

GLuint Compile(const char* name, GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        char line[1200];
        std::snprintf(line, sizeof line, "shader %s (%s) does not compile: %s", name,
                      type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        Log::Error(line);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Both stages are compiled before either result is tested, so one run logs the errors of both.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion and goes away with the program, so the
    // program is the one object left to own.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        char line[1200];
        std::snprintf(line, sizeof line, "shader %s does not link: %s", name, log);
        Log::Error(line);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The error may come from any GL call since the last check, not just from the place named.
bool CheckGl(const char* where) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return true;
    char line[128];
    std::snprintf(line, sizeof line, "GL error 0x%04x at %s", error, where);
    Log::Error(line);
    // GL can hold several error flags; draining them keeps the next check from blaming later code.
    while (glGetError() != GL_NO_ERROR) {
    }
    return false;
}

}  // namespace engine::desktop

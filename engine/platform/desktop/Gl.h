#pragma once
// OpenGL ES 3.0 only: the subset that maps one to one onto WebGL 2.

#include <GLES3/gl3.h>

#include <string>

namespace engine::desktop {

// Compiles and links a program from GLSL ES 3.00 sources; logs the compiler's message and returns 0
// on failure. Attribute locations are given in the sources with layout qualifiers.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource);

// Logs and returns false when the GL reports an error (a programming error in the renderer).
bool CheckGl(const char* where);

}  // namespace engine::desktop

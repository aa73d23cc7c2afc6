// A linked GL shader program with its uniform locations looked up by name.
// Needs a current GL 3.3 core context between Build and Destroy.
#pragma once

#include <epoxy/gl.h>

#include <string>

class csGLProgram {
 public:
  csGLProgram() = default;
  csGLProgram(const csGLProgram&) = delete;
  csGLProgram& operator=(const csGLProgram&) = delete;
  ~csGLProgram() = default;  // GL objects go in Destroy, while the context lives

  // False with `error` naming `what` and the compiler's log on failure.
  // `prelude` goes in front of both sources (a #version line and #defines
  // for sources that leave them out).
  bool Build(const char* what, const char* vertexSource, const char* fragmentSource,
             std::string& error, const std::string& prelude = "");
  void Destroy();
  GLuint Id() const { return program; }
  GLint Uniform(const char* name) const { return glGetUniformLocation(program, name); }

 private:
  GLuint program = 0;
};

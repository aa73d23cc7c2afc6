#include "engine/render/gl_program.h"

namespace {

constexpr GLsizei kLogSize = 2048;

GLuint Compile(GLenum kind, const std::string& prelude, const char* source, const char* what,
               std::string& error) {
  GLuint shader = glCreateShader(kind);
  const char* parts[2] = {prelude.c_str(), source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char log[kLogSize] = "";
  glGetShaderInfoLog(shader, kLogSize, nullptr, log);
  error = std::string(what) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
          " shader does not compile: " + log;
  glDeleteShader(shader);
  return 0;
}

}  // namespace

bool csGLProgram::Build(const char* what, const char* vertexSource, const char* fragmentSource,
                        std::string& error, const std::string& prelude) {
  Destroy();
  GLuint vs = Compile(GL_VERTEX_SHADER, prelude, vertexSource, what, error);
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, prelude, fragmentSource, what, error) : 0;
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[kLogSize] = "";
      glGetProgramInfoLog(program, kLogSize, nullptr, log);
      error = std::string(what) + " shader does not link: " + log;
      glDeleteProgram(program);
      program = 0;
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return program != 0;
}

void csGLProgram::Destroy() {
  if (program) glDeleteProgram(program);
  program = 0;
}

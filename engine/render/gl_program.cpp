/*
 * Turns shader sources into a linked GL program, going through a store of program binaries when
 * one is set. Build first asks that store by key; on a miss it compiles both stages, links them
 * and stores the result under the same key. The store is a file-wide pointer shared by every
 * csGLProgram and not owned here, so it has to be set before the Build calls that should use it
 * and reset before the cache object is destroyed.
 */
#include "engine/render/gl_program.h"

namespace {

constexpr GLsizei kLogSize = 2048;

const csProgramBinaryCache* binaryCache = nullptr;  // see UseBinaryCache

GLuint Compile(GLenum kind, const std::string& prelude, const char* source, const char* what,
               std::string& error) {
  GLuint shader = glCreateShader(kind);
  // GL joins the two strings into one source, prelude first, so a #version line there still comes
  // before the code. The null length array means both are read up to their terminating zero.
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
  // The key covers the prelude too, so the same sources built with other #defines get an entry of
  // their own.
  uint64_t key = binaryCache ? binaryCache->Key(prelude, vertexSource, fragmentSource) : 0;
  if (binaryCache && LoadFromCache(*binaryCache, key)) return true;
  GLuint vs = Compile(GL_VERTEX_SHADER, prelude, vertexSource, what, error);
  // Skipped when the vertex stage failed, so `error` keeps that stage's log.
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, prelude, fragmentSource, what, error) : 0;
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // The hint has to be set before glLinkProgram, since it takes effect at the next link.
    if (binaryCache) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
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
  // A shader still attached is only marked for deletion here and goes when its program does.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (program && binaryCache) StoreInCache(*binaryCache, key);
  return program != 0;
}

void csGLProgram::Destroy() {
  if (program) glDeleteProgram(program);
  program = 0;
  fromCache = false;
}

bool csGLProgram::LoadFromCache(const csProgramBinaryCache& cache, uint64_t key) {
  csProgramBinary binary;
  if (!cache.Load(key, binary)) return false;
  program = glCreateProgram();
  glProgramBinary(program, binary.format, binary.bytes.data(),
                  static_cast<GLsizei>(binary.bytes.size()));
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {  // another build of the driver, say: compiled again and replaced
    glDeleteProgram(program);
    program = 0;
    return false;
  }
  fromCache = true;
  return true;
}

void csGLProgram::StoreInCache(const csProgramBinaryCache& cache, uint64_t key) const {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  csProgramBinary binary;
  binary.bytes.resize(static_cast<size_t>(length));
  GLsizei written = 0;
  GLenum format = 0;
  glGetProgramBinary(program, length, &written, &format, binary.bytes.data());
  if (written <= 0) return;
  // The buffer was sized by the length GL announced; only the bytes it actually wrote are kept.
  binary.bytes.resize(static_cast<size_t>(written));
  binary.format = format;
  cache.Store(key, binary);
}

std::unique_ptr<csProgramBinaryCache> csGLProgram::CacheForDriver(const std::string& dir) {
  if (dir.empty()) return nullptr;
  // 41 stands for GL 4.1, where program binaries became core; older contexts need the extension.
  if (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary"))
    return nullptr;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0) return nullptr;
  std::string driver;
  // These strings identify the driver to the cache. Each ends in a newline, so text cannot shift
  // from one field to the next and still give the same whole.
  for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
    const GLubyte* text = glGetString(name);
    driver += text ? reinterpret_cast<const char*>(text) : "";
    driver += '\n';
  }
  return std::make_unique<csProgramBinaryCache>(dir, driver);
}

void csGLProgram::UseBinaryCache(const csProgramBinaryCache* cache) { binaryCache = cache; }

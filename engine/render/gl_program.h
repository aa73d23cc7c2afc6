// A linked GL shader program with its uniform locations looked up by name.
// Needs a current GL 3.3 core context between Build and Destroy.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "engine/render/program_binary.h"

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
  // Whether the last Build read the program from the binary cache.
  bool FromCache() const { return fromCache; }
  GLint Uniform(const char* name) const { return glGetUniformLocation(program, name); }

  // The cache of linked programs for the current context's driver, under
  // `dir`; null when the driver cannot hand programs back. The canvas makes
  // it when its context opens: one context, one cache, which every Build
  // reads before it compiles and fills after it links.
  static std::unique_ptr<csProgramBinaryCache> CacheForDriver(const std::string& dir);
  static void UseBinaryCache(const csProgramBinaryCache* cache);

 private:
  bool LoadFromCache(const csProgramBinaryCache& cache, uint64_t key);
  void StoreInCache(const csProgramBinaryCache& cache, uint64_t key) const;

  GLuint program = 0;
  bool fromCache = false;
};

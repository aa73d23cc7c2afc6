/*
 * Creates a framebuffer with its colour texture and depth-stencil buffer on demand and keeps it
 * while the requested size stays the same. Ensure leaves framebuffer 0 bound after building, so
 * the caller binds fbo itself before drawing.
 */
#include "engine/render/render_target.h"

bool csRenderTarget::Ensure(int w, int h) {
  if (fbo && width == w && height == h) return true;
  Release();
  glGenFramebuffers(1, &fbo);
  glGenTextures(1, &color);
  glGenRenderbuffers(1, &depth);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Release zeroes the handles, so the next Ensure tries again from nothing.
  if (!complete) {
    Release();
    return false;
  }
  // Recorded only after success, so the early return above matches complete targets alone.
  width = w;
  height = h;
  return true;
}

void csRenderTarget::Release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteTextures(1, &color);
  if (depth) glDeleteRenderbuffers(1, &depth);
  // Cleared so that a second Release deletes nothing.
  fbo = color = depth = 0;
  width = height = 0;
}

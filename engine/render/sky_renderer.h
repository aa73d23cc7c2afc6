// Draws a sector's sky after its opaque geometry, at the far plane, so only
// the pixels nothing covers are touched: a dome coloured at its vertices by
// height above the horizon, its clouds and the sun's glow, the sun's disc on a small
// quad, or a per-pixel pass when the sky has a texture. Needs a current GL
// context between its first Draw and Release.
//
// The picture must have been cleared to the sky's ground colour: the parts
// of the dome that have only that colour (well below the horizon, mostly
// behind the ground) are not drawn. A software rasteriser would test every
// one of their pixels against the depth of the ground in front of them.
#pragma once

#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/api/scene.h"
#include "engine/render/gl_program.h"
#include "engine/render/gpu_cache.h"

// The colour of the sky gradient (without the sun) in the direction `dir`
// (unit length).
csColor csSkyGradient(const csSky& sky, const csVector3& dir);
// How thick the clouds are in the direction `dir` (unit length), 0 to 1,
// for a sky `cover` of them: a fixed pattern on a layer above the eye,
// thinning out towards the horizon and absent below it.
float csSkyClouds(float cover, const csVector3& dir);

class csSkyRenderer {
 public:
  // `rotProj` is the projection times the view's rotation (no translation).
  bool Draw(const csSky& sky, iLight* sun, const glm::mat4& rotProj, csTextureCache& textures,
            std::string& error);
  void Release();

 private:
  struct DomeVertex {
    float dir[3];
    float color[3];
  };
  // What the dome's colours were worked out for.
  struct Look {
    csColor zenith, horizon, ground, sunColor;
    csVector3 toSun;
    float clouds = 0;
    bool hasSun = false;
    bool operator==(const Look& o) const {
      return zenith == o.zenith && horizon == o.horizon && ground == o.ground &&
             sunColor == o.sunColor && toSun == o.toSun && clouds == o.clouds && hasSun == o.hasSun;
    }
  };

  // A part of the dome drawn or skipped as a whole.
  struct Patch {
    GLsizei first = 0, count = 0;  // its run in the index list
    csBox3 box;                    // of its directions
    int firstRing = 0, lastRing = 0, firstSegment = 0, lastSegment = 0;  // its vertices
    bool plainGround = false;  // every vertex has the ground's colour
  };

  bool EnsureGL(std::string& error);
  bool BuildPrograms(std::string& error);
  // The dome's directions and its patches' indices, uploaded.
  void BuildDome();
  void BuildSun();
  void ColourDome(const Look& look);
  void DrawPatchesInView(const glm::mat4& rotProj);
  void DrawSun(const Look& look, const glm::mat4& rotProj);

  csGLProgram dome, sunDisc, textured;
  GLint domeRotProj = -1, sunRotProj = -1, sunToSun = -1, sunColor = -1;
  GLint texInvRotProj = -1, texZenith = -1, texHorizon = -1, texGround = -1, texTexture = -1;
  GLuint domeVao = 0, domeVbo = 0, domeIbo = 0, sunVao = 0, sunVbo = 0, emptyVao = 0;
  std::vector<Patch> patches;
  std::vector<DomeVertex> domeVertices;
  Look coloured;
  bool colouredOnce = false;
  bool ready = false, failed = false;
};

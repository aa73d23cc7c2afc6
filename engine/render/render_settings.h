// The scene renderer's switches: features that tests compare and
// benchmarks weigh, and the edge smoothing the renderer plug-in chooses.
#pragma once

#include "engine/render/particle_near.h"

namespace kelvox::render {

struct RenderSettings {
  // Characters cast round shadows on the ground.
  bool blobShadows = true;
  // The scene is drawn off screen and copied to the window through an
  // edge-smoothing pass. The renderer plug-in turns it on when it opens on a
  // graphics card (on a software rasteriser the pass more than doubles the
  // frame) or when told to (--smooth-edges, --no-smooth-edges).
  bool smoothEdges = false;
  // A frame whose particles cover much of the screen draws them at half the
  // resolution (particle_layer.h).
  bool particleLayer = true;
  // The ground's detail texture is laid over it up close.
  bool detailTextures = true;
  // Particles fade out near the eye and are kept from filling the view
  // (particle_near.h).
  bool nearParticleFade = true;
  // Skeletal meshes are posed by the vertex shader, not skinned on the CPU:
  // the CPU path is the fallback for models with too many bones.
  bool gpuSkinning = true;

  ParticleNearFade NearFade() const {
    return nearParticleFade ? ParticleNearFade::On() : ParticleNearFade::Off();
  }
};

}  // namespace kelvox::render

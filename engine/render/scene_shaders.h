// GLSL of the scene renderer: lit surfaces and the sky.
#pragma once

// Point lights a surface is lit by at most; the nearest win.
inline constexpr int kMaxPointLightsPerMesh = 4;
// Bones a skinned mesh may have to be posed by the vertex shader: three
// vec4 uniforms each, well inside the 1024 components every GL 3.3 vertex
// stage has. Models with more are skinned on the CPU.
inline constexpr int kMaxSkinBones = 64;
// The surface shaders are built in variants: the renderer puts a line of
// #defines in front of the source for the features a piece needs
// (POINT_LIGHTS n, DETAIL, FOG, UNLIT, SPECULAR, VERTEX_LIT, BILLBOARD, SKINNED), so
// pixels pay only for those. The number of point lights is fixed per variant: a
// loop of constant length is unrolled, which software rasterisers run much
// faster than a loop whose length comes from a uniform. VERTEX_LIT works light
// and fog out per vertex, for pieces whose vertices are dense enough.
// BILLBOARD turns particle quads to face the eye (csRenderMesh::billboards).
// SKINNED poses a bind-pose vertex by its first SKIN_BONES bones (one, two or
// four) from a palette of MAX_BONES 3x4 matrices, set per mesh.

// Light and fog, shared by both stages (after the #defines, before each
// stage's source): per pixel the fragment stage calls them, VERTEX_LIT the
// vertex stage.
inline constexpr const char* kSurfaceLighting = R"(
#define MAX_LIGHTS 4
uniform vec3 uEye;
uniform vec3 uAmbient;
uniform vec3 uSunDir;     // the way the sunlight travels
uniform vec3 uSunColor;
uniform float uSpecular;
uniform vec4 uLightPos[MAX_LIGHTS];    // xyz, radius
uniform vec3 uLightColor[MAX_LIGHTS];
uniform vec2 uFogRange;   // start, end

// The light on a surface at `world` facing `n` (unit length): returns what
// the albedo is multiplied by (ambient, sun, point lights) and sets the
// sun's highlight, which is added.
vec3 SurfaceLight(vec3 n, vec3 world, out float highlight) {
  vec3 toSun = -uSunDir;
  float nl = max(dot(n, toSun), 0.0);
  vec3 light = uAmbient + uSunColor * nl;
  highlight = 0.0;
#ifdef SPECULAR
  // Blinn's highlight, raised to the 16th power by squaring (cheaper than pow).
  float h = max(dot(n, normalize(toSun + normalize(uEye - world))), 0.0);
  h *= h;
  h *= h;
  h *= h;
  h *= h;
  highlight = nl > 0.0 ? h * uSpecular : 0.0;
#endif
#ifdef POINT_LIGHTS
  for (int i = 0; i < POINT_LIGHTS; ++i) {
    vec3 d = uLightPos[i].xyz - world;
    float dist = length(d);
    float fade = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
    light += uLightColor[i] * (fade * fade * max(dot(n, d) / max(dist, 1e-4), 0.0));
  }
#endif
  return light;
}

float FogAmount(vec3 world) {
  return clamp((length(uEye - world) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
}
)";

inline constexpr const char* kSurfaceVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
#ifdef SKINNED
layout(location = 4) in uvec4 aBones;
layout(location = 5) in vec4 aWeights;
uniform vec4 uBones[MAX_BONES * 3];  // each bone's rows: rotation | translation
#endif
uniform mat4 uModel;
uniform mat4 uViewProj;
#ifdef BILLBOARD
uniform vec3 uViewRight;
uniform vec3 uViewUp;
// Near the eye (engine/render/particle_near.h): the view depths the fade
// starts and ends at, and how far a corner may reach per unit of depth.
uniform vec3 uNearFade;
#endif
out vec2 vUV;
#ifdef VERTEX_LIT
// The light times the vertex colour, and its alpha: fewer values for every
// pixel to interpolate.
out vec4 vColorLight;
#ifdef SPECULAR
out float vHighlight;
#endif
#ifdef FOG
out float vFog;
#endif
#else
out vec4 vColor;
out vec3 vNormal;
#endif
#ifndef VERTEX_LIT
out vec3 vWorld;
#endif
void main() {
  vec4 local = vec4(aPos, 1.0);
  vec3 localNormal = aNormal;
#ifdef SKINNED
  // The weighted sum of the bones' matrices moves the vertex as the sum of
  // each bone's move of it would.
  vec4 r0 = vec4(0.0), r1 = vec4(0.0), r2 = vec4(0.0);
  for (int i = 0; i < SKIN_BONES; ++i) {
    int b = int(aBones[i]) * 3;
    r0 += aWeights[i] * uBones[b];
    r1 += aWeights[i] * uBones[b + 1];
    r2 += aWeights[i] * uBones[b + 2];
  }
  local = vec4(dot(r0, local), dot(r1, local), dot(r2, local), 1.0);
  localNormal = normalize(vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal)));
#endif
  vec4 world = uModel * local;
#ifdef BILLBOARD
  // A particle's corner: its centre moved along the view's right and up,
  // never further than the view allows at the centre's depth (w of the
  // centre's clip position); the particle fades out near the eye.
  float depth = (uViewProj * world).w;
  float nearShare = smoothstep(uNearFade.x, uNearFade.y, depth);
  vec2 corner = aNormal.xy;
  corner *= min(1.0, uNearFade.z * max(depth, 0.0) / max(length(corner), 1e-6));
  world.xyz += uViewRight * corner.x + uViewUp * corner.y;
#endif
  // Rigid transforms only: the rotation part turns normals too.
  vec3 normal = mat3(uModel) * localNormal;
  vUV = aUV;
#ifdef VERTEX_LIT
  float highlight;
  vColorLight = vec4(aColor.rgb * SurfaceLight(normalize(normal), world.xyz, highlight), aColor.a);
#ifdef SPECULAR
  vHighlight = highlight;
#endif
#ifdef FOG
  vFog = FogAmount(world.xyz);
#endif
#else
  vColor = aColor;
  vNormal = normal;
#endif
#ifndef VERTEX_LIT
  vWorld = world.xyz;
#endif
  gl_Position = uViewProj * world;
#ifdef BILLBOARD
#ifdef VERTEX_LIT
  vColorLight.a *= nearShare;
#else
  vColor.a *= nearShare;
#endif
  // Wholly faded: the quad is put outside the view, costing no pixels.
  if (depth <= uNearFade.x) gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
#endif
}
)";

inline constexpr const char* kSurfaceFragmentShader = R"(
in vec2 vUV;
#ifdef VERTEX_LIT
in vec4 vColorLight;
#ifdef SPECULAR
in float vHighlight;
#endif
#ifdef FOG
in float vFog;
#endif
#else
in vec4 vColor;
in vec3 vNormal;
#endif
#ifndef VERTEX_LIT
in vec3 vWorld;
#endif
uniform sampler2D uTexture;
uniform sampler2D uDetail;
uniform float uDetailTiling;
uniform vec4 uBaseColor;
uniform vec3 uFogColor;
out vec4 fragColor;

void main() {
#ifdef VERTEX_LIT
  vec4 albedo = texture(uTexture, vUV) * uBaseColor;
  albedo.a *= vColorLight.a;
#else
  vec4 albedo = texture(uTexture, vUV) * uBaseColor * vColor;
#endif
#ifdef DETAIL
  albedo.rgb *= texture(uDetail, vUV * uDetailTiling).r * 2.0;
#endif
#ifdef UNLIT
  vec3 color = albedo.rgb;
#else
#ifdef VERTEX_LIT
  vec3 light = vColorLight.rgb;  // the vertex colour is in it
#ifdef SPECULAR
  float highlight = vHighlight;
#else
  float highlight = 0.0;
#endif
#else
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float highlight;
  vec3 light = SurfaceLight(n, vWorld, highlight);
#endif
  vec3 color = albedo.rgb * light + uSunColor * highlight;
#endif
#ifdef FOG
#if defined(BILLBOARD)
  // Particles fade out in the fog: tinted toward it, a glow would add fog
  // colour on top of the fogged ground behind.
  albedo.a *= 1.0 - FogAmount(vWorld);
#elif defined(VERTEX_LIT)
  color = mix(color, uFogColor, vFog);
#else
  color = mix(color, uFogColor, FogAmount(vWorld));
#endif
#endif
  fragColor = vec4(color, albedo.a);
}
)";

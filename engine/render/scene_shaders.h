// GLSL of the scene renderer: lit surfaces and the sky.
#pragma once

// Point lights a surface is lit by at most; the nearest win.
inline constexpr int kMaxPointLightsPerMesh = 4;

// The surface shaders are built in variants: the renderer puts a line of
// #defines in front of the source for the features a piece needs
// (POINT_LIGHTS n, DETAIL, FOG, UNLIT, SPECULAR), so pixels pay only for those. The
// number of point lights is fixed per variant: a loop of constant length is
// unrolled, which software rasterisers run much faster than a loop whose
// length comes from a uniform.
inline constexpr const char* kSurfaceVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uEye;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  // Rigid transforms only: the rotation part turns normals too.
  vNormal = mat3(uModel) * aNormal;
  vUV = aUV;
  vColor = aColor;
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kSurfaceFragmentShader = R"(
#define MAX_LIGHTS 4
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform sampler2D uDetail;
uniform float uDetailTiling;
uniform vec4 uBaseColor;
uniform float uSpecular;
uniform vec3 uEye;
uniform vec3 uAmbient;
uniform vec3 uSunDir;     // the way the sunlight travels
uniform vec3 uSunColor;
uniform vec4 uLightPos[MAX_LIGHTS];    // xyz, radius
uniform vec3 uLightColor[MAX_LIGHTS];
uniform vec3 uFogColor;
uniform vec2 uFogRange;   // start, end
out vec4 fragColor;

void main() {
  vec4 albedo = texture(uTexture, vUV) * uBaseColor * vColor;
#ifdef DETAIL
  albedo.rgb *= texture(uDetail, vUV * uDetailTiling).r * 2.0;
#endif
#ifdef UNLIT
  vec3 color = albedo.rgb;
#else
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 toSun = -uSunDir;
  float nl = max(dot(n, toSun), 0.0);
  vec3 light = uAmbient + uSunColor * nl;
#ifdef SPECULAR
  // Blinn's highlight, raised to the 16th power by squaring (cheaper than pow).
  float highlight = max(dot(n, normalize(toSun + normalize(uEye - vWorld))), 0.0);
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  highlight *= nl > 0.0 ? uSpecular : 0.0;
#else
  const float highlight = 0.0;
#endif
#ifdef POINT_LIGHTS
  for (int i = 0; i < POINT_LIGHTS; ++i) {
    vec3 d = uLightPos[i].xyz - vWorld;
    float dist = length(d);
    float fade = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
    light += uLightColor[i] * (fade * fade * max(dot(n, d) / max(dist, 1e-4), 0.0));
  }
#endif
  vec3 color = albedo.rgb * light + uSunColor * highlight;
#endif
#ifdef FOG
  float fog = (length(uEye - vWorld) - uFogRange.x) / (uFogRange.y - uFogRange.x);
  color = mix(color, uFogColor, clamp(fog, 0.0, 1.0));
#endif
  fragColor = vec4(color, albedo.a);
}
)";

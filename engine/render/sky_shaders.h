// GLSL of the sky: a dome coloured at its vertices (cheap for every pixel
// it covers), a small quad for the sun's disc, and a per-pixel pass for
// skies with a texture.
#pragma once

// The dome: unit directions around the eye, drawn at the far plane.
inline constexpr const char* kDomeVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aDir;
layout(location = 1) in vec3 aColor;
uniform mat4 uRotProj;  // the view's rotation and projection, no translation
out vec3 vColor;
void main() {
  vColor = aColor;
  gl_Position = (uRotProj * vec4(aDir, 1.0)).xyww;
}
)";

inline constexpr const char* kDomeFragmentShader = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sun: a quad facing the eye around the sun's direction; each pixel
// works out how close it is to the sun's centre. Added to the dome.
inline constexpr const char* kSunVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aDir;
uniform mat4 uRotProj;
out vec3 vDir;
void main() {
  vDir = aDir;
  gl_Position = (uRotProj * vec4(aDir, 1.0)).xyww;
}
)";

inline constexpr const char* kSunFragmentShader = R"(#version 330 core
in vec3 vDir;
uniform vec3 uToSun;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  float c = max(dot(normalize(vDir), uToSun), 0.0);
  float glow = c * c;
  glow *= glow;
  glow *= glow;
  glow *= glow;
  glow *= glow;
  glow *= glow;
  glow *= glow;
  glow *= glow;  // cosine to the 256th: a tight halo, gone at the quad's edge
  float disc = smoothstep(0.9985, 0.9992, c);
  fragColor = vec4(uSunColor * (glow * 0.5 + disc * 1.5), 1.0);
}
)";

// A textured sky: one triangle over the whole view at the far plane; each
// pixel finds its view direction, looks the texture up around it and lays
// it over the gradient.
inline constexpr const char* kTexturedSkyVertexShader = R"(#version 330 core
uniform mat4 uInvRotProj;
out vec3 vDir;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vec4 farPoint = uInvRotProj * vec4(p, 1.0, 1.0);
  vDir = farPoint.xyz / farPoint.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kTexturedSkyFragmentShader = R"(#version 330 core
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform sampler2D uTexture;
out vec4 fragColor;
const float kPi = 3.14159265;
void main() {
  vec3 d = normalize(vDir);
  float below = 1.0 - d.y;
  vec3 color = d.y >= 0.0 ? mix(uHorizon, uZenith, 1.0 - below * below * below)
                          : mix(uHorizon, uGround, clamp(-d.y * 6.0, 0.0, 1.0));
  vec2 uv = vec2(atan(d.x, -d.z) / (2.0 * kPi) + 0.5, acos(clamp(d.y, -1.0, 1.0)) / kPi);
  vec4 t = texture(uTexture, uv);
  fragColor = vec4(mix(color, t.rgb, t.a), 1.0);
}
)";

// Particles near the eye. The third-person camera stands inside a blast
// set off round the character, and its smoke, drawn at full strength over
// the eye, hid the whole view for a second. A particle fades out as its
// centre comes nearer the eye than kFadeEnd (its alpha multiplied by a
// smoothstep of its view depth), and is not drawn at all nearer than
// kFadeStart; and no quad reaches further from its centre
// than kMaxHalfHeight of half the view's height, however near it is.
// Beyond kFadeEnd a particle is drawn as it always was: the big blast's
// largest quad, 3.6 across, first meets the size bound nearer than that.
#pragma once

namespace kelvox::render {

struct ParticleNearFade {
  // View depths: the eye stands 3.7 from the character's centre, and a
  // blast round him spreads about two units in its first quarter second.
  static constexpr float kFadeStart = 1.5f;
  static constexpr float kFadeEnd = 4.5f;
  // A quad's half size as a share of half the view's height.
  static constexpr float kMaxHalfHeight = 0.7f;

  // The fade on (the default), or off: particles drawn at any depth and
  // any size, for benchmarks and tests that compare the two.
  static ParticleNearFade On() { return {kFadeStart, kFadeEnd, kMaxHalfHeight}; }
  static ParticleNearFade Off() { return {-2 * kFar, -kFar, kFar}; }

  // Whether a particle at `depth` is left out (nothing of it would show).
  bool Gone(float depth) const { return depth <= start; }
  // How far a quad's corner may be from its centre, per unit of the
  // centre's view depth, with `scaleY` the projection's (1 / tan of half
  // the field of view): a square quad's corner is its half size times the
  // square root of two out.
  float MaxCornerReach(float scaleY) const { return kCornerToHalf * maxHalfHeight / scaleY; }

  float start, end;     // view depths of the fade
  float maxHalfHeight;  // share of half the view's height

  static constexpr float kFar = 1.0e30f;  // beyond any view
  static constexpr float kCornerToHalf = 1.41421356f;
};

}  // namespace kelvox::render

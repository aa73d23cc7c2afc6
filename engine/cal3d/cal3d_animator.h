// What one Cal3D sprite plays, on Cal3D's mixer: the cycle the game set, the
// walk blended in by ground speed, and one-shot actions. Engine-internal.
#pragma once

#include <cal3d/cal3d.h>

#include <string>
#include <vector>

class csCal3DAnimator {
 public:
  // The animation the sprite blends in by speed, where the model has it.
  static constexpr const char* kWalkName = "walk";
  // Ground speed at which the walk has taken over completely.
  static constexpr float kWalkFullSpeed = 1.0f;
  // Fade times, seconds: a new cycle, and a change of walking speed.
  static constexpr float kCycleFade = 0.2f;
  static constexpr float kWalkFade = 0.1f;

  // `names` are the model's animation names by core animation id;
  // `strideSpeed` the ground speed the model's walk plays at its authored
  // rate without the feet skating (cal3d_stride.h).
  csCal3DAnimator(CalModel* model, const std::vector<std::string>& names, float strideSpeed);

  int Find(const char* name) const;
  // The cycle `name` at `weight` (0 or less: no cycle); the others fade out.
  bool SetCycle(const char* name, float weight);
  // Plays `name` once, restarting it if it is playing.
  bool SetAction(const char* name, float delayIn, float delayOut);
  // Blends the walk in and sets its rate for the ground speed.
  void SetGroundSpeed(float speed);
  float GroundSpeed() const { return groundSpeed; }

  // Moves the animations on by `seconds`; finished actions end.
  void Advance(float seconds);
  // Puts the skeleton in the current blend of the animations.
  void Pose();

  // Ids of the animations playing: the cycle, the walk, then actions.
  const std::vector<int>& Active();
  // The mixer's current weight of cycle `id` (0 when not playing).
  float CycleWeight(int id) const;

 private:
  void BlendCycles(float delay);
  void Blend(int id, float target, float& applied, float delay);

  CalModel* model;
  CalMixer* mixer;
  const std::vector<std::string>& names;
  int cycle = -1;
  float cycleWeight = 0;
  int walk = -1;
  float strideSpeed;
  float walkShare = 0;  // 0: the cycle alone, 1: the walk alone
  float groundSpeed = 0;
  // Targets last handed to the mixer, to call it only on a change.
  float appliedCycle = 0, appliedWalk = 0;
  std::vector<int> active;
};

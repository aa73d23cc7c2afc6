// The character's speeds outside a shot: set when it is made and given back
// half a second after each shot.
#pragma once

constexpr float kPlayerMovementSpeed = 3.0f;
constexpr float kPlayerRunningSpeed = 5.0f;
constexpr float kPlayerRotationSpeed = 1.75f;

// Where the level's texts stand on the canvas: the character's lives above
// the kills. The HUD draws its eye-catcher around the lives text here too.
#pragma once

constexpr int kLivesX = 50;
constexpr int kLivesY = 25;
constexpr int kScoreX = 50;
constexpr int kScoreY = 50;

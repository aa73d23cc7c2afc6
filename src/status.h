// The game states, kept in the "status" property of the world entity.
#pragma once

enum GameStatus : int {
  STATUS_QUIT = 0,
  STATUS_MENU = 1,
  STATUS_LEVEL = 2,
};

// The fight's HUD: every frame it works out which threats the player must
// be shown (ants within spit reach that are off screen, hidden or too small
// to see, spits flying at the character), then draws them with the flash of
// the last hit, the lives' eye-catcher, the aim guide and, back in the menu,
// how the last game ended. What it shows is in the state dump under "hud".
#pragma once

#include <vector>

#include "engine/api/clock.h"
#include "engine/api/collide.h"
#include "engine/api/dump.h"
#include "engine/api/graphics.h"
#include "entity/api/pc/camera.h"
#include "entity/api/pl.h"
#include "src/best_scores.h"
#include "src/bplayer.h"
#include "src/hud_painter.h"
#include "src/threat_view.h"

class GameHud : public scfImplementation<GameHud, iCelTimerListener, iStateDumper>,
                public PlayerHitListener {
 public:
  GameHud(iObjectRegistry* reg, iCelPlLayer* physicalLayer);
  ~GameHud() override;

  // Starts and stops drawing and dumping; Stop before the physical layer goes.
  void Start();
  void Stop();

  // A game ended by the last hit: the menu shows it with its score until the
  // next game starts.
  void ShowGameOver(long score);
  void ClearGameOver() { gameOver = false; }
  // The menu shows the last and the best score, once there is one.
  void ShowScores(const BestScores& scores);
  // The level stands still: the picture dims and PAUSED shows.
  void SetPaused(bool on) { paused = on; }

  void TickEveryFrame() override;
  void DumpState(nlohmann::json& root) override;
  void OnPlayerHit(iCelEntity* by, const csVector3& from) override;

 private:
  // The character's place this frame; false when there is no character.
  bool FindCharacter();
  void Scan();
  void ScanEnemy(iCelEntity* enemy);
  void ScanSpit(iCelEntity* spit);
  bool OnCanvas(float x, float y) const;
  // Whether the ground or a wall stands between the eye and `point`.
  bool Hidden(const csVector3& point);
  bool GroundUnder(const csVector3& at, float& height);
  void Draw();
  void DrawAimGuide();
  void DrawGameOver();
  void DrawScores();
  void DrawPaused();
  float SecondsSinceHit() const;

  iObjectRegistry* reg;
  iCelPlLayer* physicalLayer;
  csRef<iVirtualClock> clock;
  csRef<iGraphics2D> canvas;
  csRef<iCollideSystem> collide;
  csRef<iStateDumpRegistry> dumps;
  csRef<iFont> bannerFont;
  csRef<iFont> scoresFont;
  HudPainter painter;
  bool running = false;

  // The character this frame.
  csRef<iPcDefaultCamera> camera;
  csVector3 feet;
  float yrot = 0;
  int width = 0, height = 0;

  std::vector<HudIndicator> indicators;

  bool hitSeen = false;
  csTicks hitAt = 0;
  float hitBearing = 0;
  ThreatKind hitBy = ThreatKind::Enemy;
  unsigned hitId = 0;

  bool paused = false;
  bool gameOver = false;
  long gameOverScore = 0;
  bool scoresShown = false;
  long lastScore = 0, bestScore = 0;
};

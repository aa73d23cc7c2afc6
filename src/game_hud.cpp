/*
 * Finds the threats around the character each frame and draws them with the rest of the fight's
 * display. The frame callback first runs Scan, which refreshes the character's place and refills
 * the indicator list, and then Draw, which reads both; the state dump reads the same list. Hits
 * arrive separately through OnPlayerHit, which stores the time and bearing that later frames turn
 * into the flash and the lives' mark. A null camera stands for "no character", and then the last
 * game's result or the scores may be drawn instead.
 */
#include "src/game_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "entity/api/pc/linmove.h"
#include "entity/api/pc/mesh.h"
#include "src/effects.h"
#include "src/tooltip_places.h"

namespace {

// The character's middle, what spits aim at.
const csVector3 kCharacterMiddle(0, 0.6f, 0);
// A spit passing nearer than this to the character's middle is coming at it.
constexpr float kSpitDangerRadius = 1.5f;
// How long a spit flies before its effect ends.
constexpr float kSpitLifeSeconds = 5.0f;
// Arrows keep this far from the canvas's edges.
constexpr float kEdgeMargin = 40.0f;
// Room kept free at the canvas's edges for a mark to count as on screen.
constexpr float kOnScreenMargin = 8.0f;

// The hit's flash and shake, and how long the lives draw the eye.
constexpr float kFlashSeconds = 0.7f;
constexpr float kLivesSeconds = 1.5f;
constexpr float kShakeAmplitude = 0.18f;
constexpr float kShakeSeconds = 0.4f;

// Marks on the ground along the facing, every few units; the crosshair is
// where the shot passes at a middle distance.
constexpr int kAimMarks = 6;
// With six marks they lie 3, 6, 9, 12, 15 and 18 units ahead, so the crosshair's distance of 12
// falls over the fourth.
constexpr float kAimSpacing = 3.0f;
constexpr float kCrosshairDistance = 12.0f;
constexpr float kShotHeight = 1.0f;
constexpr float kGroundProbeUp = 3.0f, kGroundProbeDown = 40.0f;

constexpr const char* kBannerFont = "*large";
constexpr float kBannerFontSize = 22.0f;
constexpr float kScoresFontSize = 13.0f;
constexpr int kBannerPad = 16, kBannerGap = 28;
// The banner's bottom stands this far above the canvas's, clear of the
// menu's controls line.
constexpr int kBannerAboveBottom = 90;
constexpr const char* kGameOver = "GAME OVER";
constexpr size_t kIndicatorRoom = 64;

// A yaw of 0 looks along -Z; a quarter turn of pi/2 gives (-1, 0, 0), so growing yaw turns towards
// -X.
csVector3 Forward(float yrot) { return csVector3(-std::sin(yrot), 0, -std::cos(yrot)); }

}  // namespace

GameHud::GameHud(iObjectRegistry* r, iCelPlLayer* pl)
    : reg(r),
      physicalLayer(pl),
      clock(csQueryRegistry<iVirtualClock>(r)),
      canvas(csQueryRegistry<iGraphics2D>(r)),
      collide(csQueryRegistry<iCollideSystem>(r)),
      dumps(csQueryRegistry<iStateDumpRegistry>(r)) {
  // Reserved once and also used as the limit: the scans stop adding when the size reaches the
  // capacity, so the list does not reallocate during play.
  indicators.reserve(kIndicatorRoom);
  painter.Load(canvas);
  if (painter.IsDrawing() && canvas->GetFontServer()) {
    bannerFont = canvas->GetFontServer()->LoadFont(kBannerFont, kBannerFontSize);
    scoresFont = canvas->GetFontServer()->LoadFont(kBannerFont, kScoresFontSize);
  }
}

// Takes the callback and the dumper back, since both hold a pointer to this object. After an
// earlier Stop this does nothing, because the running flag is already down.
GameHud::~GameHud() { Stop(); }

void GameHud::Start() {
  if (running) return;
  running = true;
  physicalLayer->CallbackEveryFrame(this, CEL_EVENT_POST);
  if (dumps) dumps->AddDumper(this);
}

void GameHud::Stop() {
  if (!running) return;
  running = false;
  physicalLayer->RemoveCallbackEveryFrame(this, CEL_EVENT_POST);
  if (dumps) dumps->RemoveDumper(this);
}

void GameHud::ShowScores(const BestScores& scores) {
  scoresShown = scores.HasAny();
  lastScore = scores.Last();
  bestScore = scores.Best();
}

void GameHud::ShowGameOver(long score) {
  gameOver = true;
  gameOverScore = score;
}

// Refreshes feet, yaw, camera and canvas size together. The camera is cleared first, so a missing
// player leaves it null, which Draw takes as being in the menu. A false result can still leave the
// camera set, when the movement or the sector is missing or the canvas has no size.
bool GameHud::FindCharacter() {
  camera = nullptr;
  iCelEntity* player = physicalLayer->FindEntity("player");
  if (!player) return false;
  csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(player));
  camera = celQueryPropertyClassEntity<iPcDefaultCamera>(player);
  if (!move || !camera) return false;
  iSector* sector = nullptr;
  move->GetLastPosition(feet, yrot, sector);
  width = canvas ? canvas->GetWidth() : 0;
  height = canvas ? canvas->GetHeight() : 0;
  return sector && width > 0 && height > 0;
}

// Scanning does not depend on the painter, so the dump lists the threats even when nothing is
// drawn.
void GameHud::TickEveryFrame() {
  Scan();
  if (painter.IsDrawing()) Draw();
}

void GameHud::Scan() {
  // Cleared before the character is looked up, so that no old threats stay in the list once the
  // character is gone.
  indicators.clear();
  if (!FindCharacter()) return;
  for (size_t i = 0, n = physicalLayer->GetEntityCount(); i < n; ++i) {
    iCelEntity* entity = physicalLayer->GetEntityByIndex(i);
    if (IsNamed(entity, "bad2"))
      ScanEnemy(entity);
    else if (IsNamed(entity, "shoot"))
      ScanSpit(entity);
  }
  // Nearest first: in the dump, and for which arrow keeps its true place.
  std::sort(indicators.begin(), indicators.end(),
            [](const HudIndicator& a, const HudIndicator& b) { return a.distance < b.distance; });
  SpreadEdgeArrows(indicators.data(), indicators.size(), width, height, kEdgeMargin);
}

bool GameHud::OnCanvas(float x, float y) const {
  return x >= kOnScreenMargin && x <= width - kOnScreenMargin && y >= kOnScreenMargin &&
         y <= height - kOnScreenMargin;
}

// Casts a ray from the eye against static geometry alone, so that the ant itself or another moving
// body does not count as cover. Without a collision system nothing is hidden.
bool GameHud::Hidden(const csVector3& point) {
  if (!collide) return false;
  csCollisionFilter filter;
  filter.kinds = CS_COLLIDE_STATIC;
  csSweepHit hit;
  return collide->CollideRay(camera->GetEyePosition(), point, filter, hit);
}

void GameHud::ScanEnemy(iCelEntity* enemy) {
  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(enemy));
  // Killed enemies are hidden, not removed, so the visibility test is what keeps them out of the
  // list.
  iMeshWrapper* wrapper = mesh && mesh->IsVisible() ? mesh->GetMesh() : nullptr;
  if (!wrapper || indicators.size() == indicators.capacity()) return;
  HudIndicator it;
  it.target = enemy->GetID();
  it.kind = ThreatKind::Enemy;
  csVector3 at = WorldPointOf(mesh, csVector3(0, 0, 0));
  it.distance = (at - feet).Norm();
  it.bearing = BearingDegrees(feet, yrot, at);

  csBox3 box = wrapper->GetWorldBoundingBox();
  // An empty box is replaced by a body one unit tall standing on the mesh's position: at height 2
  // the top is 3 and the middle, used for the cover test, 2.5.
  float top = box.Empty() ? at.y + 1 : box.Max(1), bottom = box.Empty() ? at.y : box.Min(1);
  csVector3 middle(at.x, 0.5f * (top + bottom), at.z);
  float tx = 0, ty = 0, bx = 0, by = 0;
  // Both the top and the bottom must project onto the canvas; an ant cut off by an edge counts as
  // off screen. Their distance by - ty is its height in pixels, which decides below whether it
  // needs a mark.
  bool onScreen = camera->WorldToScreen(csVector3(at.x, top, at.z), tx, ty) &&
                  camera->WorldToScreen(csVector3(at.x, bottom, at.z), bx, by) &&
                  OnCanvas(tx, ty) && OnCanvas(bx, by);
  if (onScreen) {
    // Too small to make out, or behind a crest: a mark over it shows it.
    it.style = TooSmallToSee(by - ty) || Hidden(middle) ? ThreatStyle::Marker : ThreatStyle::InView;
    it.x = tx;
    it.y = ty;
  } else if (it.distance <= kSpitReach) {
    it.style = ThreatStyle::Edge;
    EdgePoint(it.bearing, width, height, kEdgeMargin, it.x, it.y);
  } else {
    // Off screen and beyond spit reach, an ant is no threat yet and gets no entry.
    return;
  }
  indicators.push_back(it);
}

void GameHud::ScanSpit(iCelEntity* spit) {
  csRef<iPcMesh> mesh(celQueryPropertyClassEntity<iPcMesh>(spit));
  csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(spit));
  if (!mesh || !mesh->IsVisible() || !move || indicators.size() == indicators.capacity()) return;
  csVector3 at = move->GetPosition();
  // The velocity is kept in the spit's own frame, so it is turned by the spit's yaw before it is
  // compared with world positions.
  csVector3 velocity = csYRotMatrix3(move->GetYRotation()) * move->GetVelocity();
  HudIndicator it;
  // Tested against the character's middle, 0.6 above the feet, because that is what spits aim at.
  // A spit that will pass wide gets no entry, and for the others the call supplies the eta that
  // the dump shows.
  if (!SpitComesAt(at, velocity, feet + kCharacterMiddle, kSpitDangerRadius, kSpitLifeSeconds,
                   it.eta))
    return;
  it.target = spit->GetID();
  it.kind = ThreatKind::Spit;
  it.distance = (at - feet).Norm();
  it.bearing = BearingDegrees(feet, yrot, at);
  // The projection writes straight into the entry; if the point turns out to be off the canvas,
  // EdgePoint replaces both coordinates.
  if (camera->WorldToScreen(at, it.x, it.y) && OnCanvas(it.x, it.y)) {
    it.style = ThreatStyle::Warning;
  } else {
    it.style = ThreatStyle::Edge;
    EdgePoint(it.bearing, width, height, kEdgeMargin, it.x, it.y);
  }
  indicators.push_back(it);
}

// Records a hit for the following frames to show. It looks the character up again, because a hit
// can come between two scans and the bearing needs the present feet and yaw. The attacker must not
// be null: its id is read without a test. A new hit overwrites the last one and restarts both
// timed effects.
void GameHud::OnPlayerHit(iCelEntity* by, const csVector3& from) {
  if (!FindCharacter()) return;
  hitSeen = true;
  hitAt = clock ? clock->GetCurrentTicks() : 0;
  hitId = by->GetID();
  hitBy = IsNamed(by, "shoot") ? ThreatKind::Spit : ThreatKind::Enemy;
  csVector3 source = from;
  if (hitBy == ThreatKind::Spit) {
    // A spit touches the near side; it came from back along its flight.
    csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(by));
    // Goes back one second of flight: a touch at z = -1 with a world velocity of 8 along +Z gives
    // a source at z = -9. The touch point alone lies so close to the character that its bearing
    // says little.
    if (move) source = from - csYRotMatrix3(move->GetYRotation()) * move->GetVelocity();
  }
  hitBearing = BearingDegrees(feet, yrot, source);
  camera->Shake(kShakeAmplitude, kShakeSeconds);
}

float GameHud::SecondsSinceHit() const {
  // Far longer than the flash and the lives' mark last, so before the first hit, or without a
  // clock, neither is drawn.
  if (!hitSeen || !clock) return 1e9f;
  return (clock->GetCurrentTicks() - hitAt) / 1000.0f;
}

// Looks for static ground from 3 units above the point to 40 below it: for a height of 10 the ray
// runs from 13 down to -30. On failure y keeps its old value, so the caller must choose what to
// do.
bool GameHud::GroundUnder(const csVector3& at, float& y) {
  if (!collide) return false;
  csCollisionFilter filter;
  filter.kinds = CS_COLLIDE_STATIC;
  csSweepHit hit;
  if (!collide->CollideRay(csVector3(at.x, at.y + kGroundProbeUp, at.z),
                           csVector3(at.x, at.y - kGroundProbeDown, at.z), filter, hit))
    return false;
  y = hit.point.y;
  return true;
}

void GameHud::Draw() {
  // After the last hit the GAME OVER line carries the best score too: the
  // menu has no room for a second line between its buttons and controls.
  if (gameOver && !camera) DrawGameOver();
  // The GAME OVER line uses the same place on the canvas, so the two exclude each other.
  if (scoresShown && !gameOver && !camera) DrawScores();
  if (!camera) return;
  DrawAimGuide();
  for (const HudIndicator& it : indicators) painter.Indicator(it);
  float since = SecondsSinceHit();
  // The strength falls evenly from 1 to 0: 0.35 seconds after the hit it is 0.5.
  if (since < kFlashSeconds) painter.HitFlash(hitBearing, 1.0f - since / kFlashSeconds);
  if (since < kLivesSeconds) painter.LivesChanged(kLivesX, kLivesY, since);
  // Drawn last, so the dimming box also covers the guide, the arrows and the flash.
  if (paused) DrawPaused();
}

void GameHud::DrawPaused() {
  canvas->DrawBox(0, 0, canvas->GetWidth(), canvas->GetHeight(), canvas->FindRGB(0, 0, 0, 120));
  if (!bannerFont) return;
  const char* text = "PAUSED";
  int w = 0, h = 0;
  bannerFont->GetDimensions(text, w, h);
  // Above the character, who stands in the middle.
  int x = canvas->GetWidth() / 2 - w / 2, y = canvas->GetHeight() * 3 / 10 - h / 2;
  canvas->DrawBox(x - kBannerPad, y - kBannerPad / 2, w + 2 * kBannerPad, h + kBannerPad,
                  canvas->FindRGB(0, 0, 0, 150));
  canvas->Write(bannerFont, x, y, canvas->FindRGB(255, 255, 255), -1, text);
}

void GameHud::DrawAimGuide() {
  csVector3 forward = Forward(yrot);
  float x = 0, y = 0, ground = 0;
  for (int i = 1; i <= kAimMarks; ++i) {
    csVector3 at = feet + forward * (kAimSpacing * i);
    // A mark without ground under it is skipped, while the later ones are still tried, so the row
    // can continue beyond a gap.
    if (!GroundUnder(at, ground)) continue;
    if (camera->WorldToScreen(csVector3(at.x, ground + 0.05f, at.z), x, y) && OnCanvas(x, y))
      painter.AimMark(x, y, 1.0f - static_cast<float>(i - 1) / kAimMarks);
  }
  csVector3 far = feet + forward * kCrosshairDistance;
  // Unlike the marks, the crosshair does not vanish over a gap; it falls back to the height of the
  // feet.
  if (!GroundUnder(far, ground)) ground = feet.y;
  if (camera->WorldToScreen(csVector3(far.x, ground + kShotHeight, far.z), x, y) && OnCanvas(x, y))
    painter.Crosshair(x, y);
}

void GameHud::DrawGameOver() {
  if (!bannerFont) return;
  char kills[32], best[32] = "";
  std::snprintf(kills, sizeof(kills), "KILLS %ld", gameOverScore);
  // Stays empty when there are no scores to show; both loops below skip empty words, so the line
  // closes up and no gap is left for it.
  if (scoresShown) std::snprintf(best, sizeof(best), "BEST %ld", bestScore);
  const char* words[] = {kGameOver, kills, best};
  const int colours[] = {canvas->FindRGB(255, 60, 40), canvas->FindRGB(255, 255, 255),
                         canvas->FindRGB(255, 210, 80)};
  int widths[3] = {}, lineW = 0, lineH = 0;
  for (int i = 0; i < 3; ++i) {
    if (!*words[i]) continue;
    int h = 0;
    bannerFont->GetDimensions(words[i], widths[i], h);
    // The gap goes before each word but the first. Widths of 150, 100 and 90 give 150 + 28 + 100 +
    // 28 + 90 = 396, and the padding makes the box 428 wide.
    lineW += (lineW ? kBannerGap : 0) + widths[i];
    lineH = std::max(lineH, h);
  }
  // One line under the menu's buttons, above its controls line.
  int boxW = lineW + 2 * kBannerPad, boxH = lineH + kBannerPad;
  int x = canvas->GetWidth() / 2 - boxW / 2;
  int y = canvas->GetHeight() - kBannerAboveBottom - boxH;
  canvas->DrawBox(x, y, boxW, boxH, canvas->FindRGB(0, 0, 0, 150));
  int textX = x + kBannerPad, textY = y + kBannerPad / 2;
  for (int i = 0; i < 3; ++i) {
    if (!*words[i]) continue;
    canvas->Write(bannerFont, textX, textY, colours[i], -1, words[i]);
    textX += widths[i] + kBannerGap;
  }
}

void GameHud::DrawScores() {
  if (!scoresFont) return;
  char last[32], best[32];
  std::snprintf(last, sizeof(last), "LAST %ld", lastScore);
  std::snprintf(best, sizeof(best), "BEST %ld", bestScore);
  int lastW = 0, lastH = 0, bestW = 0, bestH = 0;
  scoresFont->GetDimensions(last, lastW, lastH);
  scoresFont->GetDimensions(best, bestW, bestH);
  // In the GAME OVER line's place: the menu's buttons stand above, its
  // controls line below.
  int bottom = canvas->GetHeight() - kBannerAboveBottom;
  int boxW = lastW + kBannerGap + bestW + 2 * kBannerPad,
      boxH = std::max(lastH, bestH) + kBannerPad / 2;
  int x = canvas->GetWidth() / 2 - boxW / 2, y = bottom - boxH;
  canvas->DrawBox(x, y, boxW, boxH, canvas->FindRGB(0, 0, 0, 150));
  int textY = y + kBannerPad / 4;
  canvas->Write(scoresFont, x + kBannerPad, textY, canvas->FindRGB(255, 255, 255), -1, last);
  canvas->Write(scoresFont, x + kBannerPad + lastW + kBannerGap, textY,
                canvas->FindRGB(255, 210, 80), -1, best);
}

// Writes the indicator list even when it is empty, so a reader can tell "no threats" from "no
// HUD". The other keys appear only while their state holds; last_hit stays after its flash has
// ended, with seconds_ago still growing.
void GameHud::DumpState(nlohmann::json& root) {
  nlohmann::json& hud = root["hud"];
  nlohmann::json list = nlohmann::json::array();
  for (const HudIndicator& it : indicators) {
    nlohmann::json item = {{"target", it.target},
                           {"kind", KindName(it.kind)},
                           {"style", StyleName(it.style)},
                           {"distance", it.distance},
                           {"bearing", it.bearing},
                           {"x", it.x},
                           {"y", it.y}};
    if (it.kind == ThreatKind::Spit) item["eta"] = it.eta;
    list.push_back(std::move(item));
  }
  hud["indicators"] = std::move(list);
  if (hitSeen)
    hud["last_hit"] = {{"by", KindName(hitBy)},
                       {"target", hitId},
                       {"bearing", hitBearing},
                       {"seconds_ago", SecondsSinceHit()}};
  if (gameOver) hud["game_over"] = {{"kills", gameOverScore}};
  if (scoresShown) hud["scores"] = {{"last", lastScore}, {"best", bestScore}};
  if (paused) hud["paused"] = true;
}

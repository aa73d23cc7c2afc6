// The level as a player meets it: closed all round, and level enough round
// the start that a shot, which flies level, meets the enemies that come.
#include <cmath>

#include "fight_support.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kValleyHalf = 120.0f;  // where the cliffs begin
constexpr float kLevelTop = 60.0f;     // above the highest cliff

struct PlayerPose {
  csVector3 position;
  float yrot = 0;
};

PlayerPose PoseOf(MainAppTestAccess& app) {
  PlayerPose pose;
  csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(app.PlayerEntity()));
  iSector* sector = nullptr;
  if (move) move->GetLastPosition(pose.position, pose.yrot, sector);
  return pose;
}

struct EdgeRow {
  const char* name;
  float x, z;  // where the character is set down, short of the edge
  float yrot;  // facing the edge: forward is (-sin, 0, -cos)
};

class EdgeTest : public testing::TestWithParam<EdgeRow> {};

// Walking (and jumping) straight at the edge for twenty seconds ends
// standing at the foot of the cliffs, not off the world.
TEST_P(EdgeTest, TheCharacterStopsOnTheGroundAtTheCliffs) {
  const EdgeRow& row = GetParam();
  constexpr unsigned long kPlaced = kSettled + 1, kEnd = kPlaced + 1250;
  csVector3 last, before;
  float outward = 0, lowest = 1e9f;
  RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        if (frame == kAskForGame) app.Send("menu", "enter_game");
        if (frame < kSettled) return true;
        csRef<iPcLinearMovement> move(
            celQueryPropertyClassEntity<iPcLinearMovement>(app.PlayerEntity()));
        if (frame == kSettled) {
          // Dropped from above the cliffs: it lands wherever the ground is.
          move->SetPosition(csVector3(row.x, kLevelTop, row.z), row.yrot, PlayerSector(app));
          return true;
        }
        if (frame == kPlaced + 100) app.Key(CSKEY_UP, true);
        if (frame > kPlaced + 100 && frame % 90 == 0) {
          app.Key('d', true);
          app.Key('d', false);
        }
        csVector3 p = PoseOf(app).position;
        outward = std::max(outward, std::max(std::fabs(p.x), std::fabs(p.z)));
        if (frame > kPlaced + 100) lowest = std::min(lowest, p.y);
        if (frame == kEnd - 60) before = p;
        last = p;
        return frame < kEnd;
      },
      {}, kEnd + 5);
  EXPECT_GT(outward, kValleyHalf - 3) << "it reached the cliffs";
  EXPECT_LT(outward, kValleyHalf + 4) << "and did not climb them";
  EXPECT_GT(lowest, -40.0f) << "it never fell below the valley";
  EXPECT_LT(std::hypot(last.x - before.x, last.z - before.z), 1.0f) << "it stands at the foot";
}

INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeTest,
    testing::Values(EdgeRow{"east", 100, 6, 3 * kPi / 2}, EdgeRow{"west", -100, -6, kPi / 2},
                    EdgeRow{"south", 6, 100, kPi}, EdgeRow{"north", -6, -100, 0}),
    [](const testing::TestParamInfo<EdgeRow>& info) { return info.param.name; });

struct AimRow {
  std::string name;
  float bearing;   // radians round from +Z, the way the start faces
  float distance;  // from the character
};

class AimTest : public testing::TestWithParam<AimRow> {};

// An enemy up to 30 units from the start, in any direction, is on the
// ground at about the character's height, so a shot fired straight at it
// (which flies level, at the height of the character's chest) meets it.
TEST_P(AimTest, AShotStraightAtAnEnemyNearTheStartKillsIt) {
  const AimRow& row = GetParam();
  constexpr unsigned long kFlight = 20;  // frames for the enemy to land
  csVector3 home(0, 0, 0);
  iCelEntity* enemy = nullptr;
  unsigned long placed = 0, fired = 0;
  long score = 0;
  bool killed = false;
  RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        if (frame == kAskForGame) app.Send("menu", "enter_game");
        if (frame < kSettled) return true;
        if (!placed) {
          for (iCelEntity* bad : EntitiesNamed(app, "bad2"))
            if (IsShown(bad)) enemy = bad;
          if (!enemy) return true;
          home = WorldPosition(app.PlayerEntity());
          csVector3 way(std::sin(row.bearing), 0, std::cos(row.bearing));
          csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(enemy));
          move->SetPosition(home + way * row.distance + csVector3(0, 1.5f, 0), 0,
                            PlayerSector(app));
          placed = frame;
          return true;
        }
        if (frame == placed + kFlight) {
          // Face the enemy where it stands now and fire.
          csVector3 to = WorldPosition(enemy) - WorldPosition(app.PlayerEntity());
          csRef<iPcLinearMovement> me(
              celQueryPropertyClassEntity<iPcLinearMovement>(app.PlayerEntity()));
          me->SetPosition(home, std::atan2(-to.x, -to.z), PlayerSector(app));
          app.Key('s', true);
          app.Key('s', false);
          fired = frame;
        }
        if (fired) {
          killed = killed || !IsShown(enemy);  // the spawner brings it back later
          score = app.Property(app.LevelEntity(), "score", 0);
        }
        // Long enough for the shot to pass the enemy's starting point.
        return !fired || frame < fired + (row.distance + 2) / 4 * 1000 / 16;
      },
      {}, 2000);
  ASSERT_TRUE(fired) << "an enemy came and was placed";
  EXPECT_TRUE(killed);
  EXPECT_EQ(score, 1);
}

std::vector<AimRow> AimRows() {
  static const char* kWays[] = {"ahead",  "ahead_left",   "left",  "behind_left",
                                "behind", "behind_right", "right", "ahead_right"};
  std::vector<AimRow> rows;
  for (int distance : {12, 30})
    for (int way = 0; way < 8; ++way)
      rows.push_back({std::string(kWays[way]) + "_" + std::to_string(distance), way * kPi / 4,
                      static_cast<float>(distance)});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(AroundTheStart, AimTest, testing::ValuesIn(AimRows()),
                         [](const testing::TestParamInfo<AimRow>& info) {
                           return info.param.name;
                         });

}  // namespace

// The enemy spawner through the real program: how many enemies come, when,
// where, and how killed ones come back.
#include <map>

#include "fight_support.h"

namespace {

// Runs the real program for many frames and watches the entities named "bad2" to see when and
// where the spawner brings them in. The first test records each new enemy until the spawner has
// had time to exceed its limit; the second puts three enemies out of play and records their
// return. The character's lives are topped up every frame, as a long run would otherwise be cut
// short by its death. Times are counted in frames of 16 ms and turned into milliseconds for the
// checks.
const csVector3 kSpawnPoints[] = {
    {97, -20, 97}, {-105, -20, 88}, {-105, -10, -110}, {110, 5, -110}};
constexpr unsigned long kStep = 16;

// Gives the index of the spawn point within half a unit, or -1 when there is none. Height is
// ignored, so an enemy that has already begun to fall still matches.
int NearestSpawnPoint(const csVector3& p) {
  for (int i = 0; i < 4; ++i)
    if (HorizontalDistance(p, kSpawnPoints[i]) < 0.5f) return i;
  return -1;
}

// Keeps the character alive however many enemies reach it.
void KeepAlive(MainAppTestAccess& app) {
  csRef<iPcProperties> p(celQueryPropertyClassEntity<iPcProperties>(app.PlayerEntity()));
  if (p) p->SetProperty("lives", 1000L);
}

// Fifteen enemies at no more than 4 s each need up to 60 s, so a run of 75 s leaves time for a
// sixteenth to show up.
TEST(SpawnerTest, FifteenEnemiesComeEveryThreeToFourSecondsAtTheFourPoints) {
  std::map<iCelEntity*, unsigned long> firstSeen;
  std::vector<unsigned long> arrivals;
  std::vector<int> points;
  std::vector<float> yrots;
  std::vector<size_t> classCounts;
  unsigned long gameStart = 0;
  size_t most = 0, namedSpawn = 0;
  GameRunResult run = RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        if (frame == kAskForGame) app.Send("menu", "enter_game");
        if (!app.PlayerEntity()) return true;
        // Zero stands for a game not yet begun; the first frame with a player sets the start that
        // the first gap is measured from.
        if (!gameStart) gameStart = frame;
        KeepAlive(app);
        std::vector<iCelEntity*> enemies = EntitiesNamed(app, "bad2");
        most = std::max(most, enemies.size());
        namedSpawn += EntitiesNamed(app, "spawn").size();
        for (iCelEntity* e : enemies) {
          // Each enemy is recorded only in the frame it is first seen. The lists below grow
          // together, so one index means the same enemy in all of them.
          if (firstSeen.count(e)) continue;
          firstSeen[e] = frame;
          arrivals.push_back(frame);
          points.push_back(NearestSpawnPoint(WorldPosition(e)));
          csRef<iPcLinearMovement> move(celQueryPropertyClassEntity<iPcLinearMovement>(e));
          // -1 stands for a missing movement class and fails the angle check after the run.
          yrots.push_back(move ? move->GetYRotation() : -1);
          classCounts.push_back(e->GetPropertyClassList()->GetCount());
        }
        return frame < gameStart + 75000 / kStep;  // 75 s
      },
      {}, 6000);
  EXPECT_EQ(most, 15u) << "never a sixteenth";
  EXPECT_EQ(namedSpawn, 0u) << "renamed before anyone sees it";
  ASSERT_EQ(arrivals.size(), 15u) << run.output;
  unsigned long previous = gameStart;
  for (size_t i = 0; i < arrivals.size(); ++i) {
    // Arrivals are seen only at whole frames, so the bounds are widened to 2984 and 4032 ms: 187
    // frames, 2992 ms, pass, and 186 frames, 2976 ms, do not.
    unsigned long gap = (arrivals[i] - previous) * kStep;
    EXPECT_GE(gap, 3000u - kStep) << "enemy " << i;
    EXPECT_LE(gap, 4000u + 2 * kStep) << "enemy " << i;
    previous = arrivals[i];
    EXPECT_GE(points[i], 0) << "enemy " << i << " at a spawn point";
    EXPECT_FLOAT_EQ(yrots[i], 6.28f);
    EXPECT_EQ(classCounts[i], 4u) << "pcmesh, pclinearmovement, pcactormove, pctimer";
  }
  EXPECT_EQ(CountOf(run.output, "Error loading model!"), 0) << run.output;
}

TEST(SpawnerTest, KilledEnemiesComeBackOneATickLowestIndexFirst) {
  std::vector<iCelEntity*> killed;
  iCelEntity *lookAlike = nullptr, *otherCase = nullptr;
  std::vector<std::pair<unsigned long, iCelEntity*>> comebacks;
  std::vector<int> comebackPoints;
  unsigned long killedAt = 0;
  // Starts true, so a run in which three enemies never come fails the last check.
  bool lookAlikesShown = true;
  RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        if (frame == kAskForGame) app.Send("menu", "enter_game");
        if (!app.PlayerEntity()) return true;
        KeepAlive(app);
        std::vector<iCelEntity*> enemies = EntitiesNamed(app, "bad2");
        if (!killedAt && enemies.size() == 3) {
          killedAt = frame;
          // Out of play in reverse order, so that the order of comebacks
          // follows the entity index, not the order of kills.
          for (auto it = enemies.rbegin(); it != enemies.rend(); ++it) {
            PutOutOfPlay(*it, PlayerSector(app));
            killed.push_back(*it);
          }
          lookAlike = PlaceDummy(app, "bad2x", csVector3(0, 0, 0));
          otherCase = PlaceDummy(app, "BAD2", csVector3(0, 0, 0));
          MeshOf(lookAlike)->Hide();
          MeshOf(otherCase)->Hide();
        }
        if (killedAt) {
          for (iCelEntity* e : killed) {
            // Each killed enemy is recorded once, in the first frame it is shown again, with its
            // place at that moment.
            bool known = false;
            for (auto& c : comebacks) known = known || c.second == e;
            if (!known && IsShown(e)) {
              comebacks.emplace_back(frame, e);
              comebackPoints.push_back(NearestSpawnPoint(WorldPosition(e)));
            }
          }
        }
        if (!killedAt) return true;
        lookAlikesShown = IsShown(lookAlike) || IsShown(otherCase);
        // Three comebacks 2 s apart fit well within the 9 s after the kill.
        return frame < killedAt + 9000 / kStep;
      },
      {}, 3000);
  ASSERT_EQ(comebacks.size(), 3u);
  // killed[] holds them highest index first.
  EXPECT_EQ(comebacks[0].second, killed[2]);
  EXPECT_EQ(comebacks[1].second, killed[1]);
  EXPECT_EQ(comebacks[2].second, killed[0]);
  for (size_t i = 1; i < 3; ++i) {
    // A tick comes every 2000 ms; two frames, 32 ms, are allowed either way.
    unsigned long gap = (comebacks[i].first - comebacks[i - 1].first) * kStep;
    EXPECT_NEAR(static_cast<double>(gap), 2000.0, 2.0 * kStep) << "one a tick";
  }
  for (int p : comebackPoints) EXPECT_GE(p, 0);
  EXPECT_FALSE(lookAlikesShown) << "only \"bad2\" exactly is brought back";
}

}  // namespace

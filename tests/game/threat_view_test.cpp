// Where threats are shown: bearings around the character, arrows on the
// screen's edge pointing the way to turn, and which spits are coming.
#include "src/threat_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr float kPi = 3.14159265f;

// to is an offset from the character's place, not a position in the world; yrot is in radians,
// bearing in degrees.
struct BearingCase {
  const char* label;
  float yrot;
  csVector3 to;
  float bearing;
};

class BearingTest : public ::testing::TestWithParam<BearingCase> {};

TEST_P(BearingTest, IsPositiveToTheLeftOfTheFacing) {
  const BearingCase& c = GetParam();
  // The character stands away from the origin and five units above the base of the target, so an
  // answer that used the raw position or the height would be wrong. For "Left" the target is (-4,
  // 3, 2) and the difference (-5, -2, 0), which still has to give 90.
  EXPECT_NEAR(BearingDegrees(csVector3(1, 5, 2), c.yrot, csVector3(1, 0, 2) + c.to), c.bearing,
              0.01f);
}

// Exactly behind has to come out as +180; -180 names the same direction but would fail the
// comparison. The turned cases use the forward direction (-sin, 0, -cos), which is -X at a quarter
// turn.
INSTANTIATE_TEST_SUITE_P(Around, BearingTest,
                         ::testing::Values(
                             // Facing −Z (Y rotation 0): −X is to the left.
                             BearingCase{"Ahead", 0, {0, 0, -5}, 0},
                             BearingCase{"Left", 0, {-5, 3, 0}, 90},
                             BearingCase{"Right", 0, {5, 0, 0}, -90},
                             BearingCase{"Behind", 0, {0, 0, 5}, 180},
                             BearingCase{"AheadLeft", 0, {-5, 0, -5}, 45},
                             // Facing −X (Y rotation π/2): +Z is to the left.
                             BearingCase{"TurnedLeft", kPi / 2, {0, 0, 4}, 90},
                             BearingCase{"TurnedAhead", kPi / 2, {-4, 0, 0}, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

// x and y are pixels from the top left corner, with y growing downward, so straight ahead lies at
// the small y.
struct EdgeCase {
  const char* label;
  float bearing;
  float x, y;
};

class EdgePointTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgePointTest, SitsOnTheInsetRectangleTowardTheTurn) {
  const EdgeCase& c = GetParam();
  float x = 0, y = 0;
  // With an inset of 40 the arrows run along a rectangle from 40 to 1240 across and from 40 to 680
  // down, centred on (640, 360).
  EdgePoint(c.bearing, 1280, 720, 40, x, y);
  EXPECT_NEAR(x, c.x, 0.5f);
  EXPECT_NEAR(y, c.y, 0.5f);
}

// From the centre the rectangle reaches 600 pixels sideways and 320 up or down. At 45 degrees both
// distances grow equally, so the top is reached after 320, giving x = 640 - 320 = 320 and y = 40.
INSTANTIATE_TEST_SUITE_P(
    Edges, EdgePointTest,
    ::testing::Values(EdgeCase{"AheadTop", 0, 640, 40}, EdgeCase{"LeftEdge", 90, 40, 360},
                      EdgeCase{"RightEdge", -90, 1240, 360},
                      EdgeCase{"BehindBottom", 180, 640, 680},
                      // 45° to the left meets the top edge first on a wide screen.
                      EdgeCase{"AheadLeftCorner", 45, 320, 40}),
    [](const auto& info) { return std::string(info.param.label); });

// eta is compared only when coming is true; the rows that expect no warning carry 0 as a filler.
struct SpitCase {
  const char* label;
  csVector3 from, velocity;
  float lifeLeft;
  bool coming;
  float eta;
};

class SpitComesAtTest : public ::testing::TestWithParam<SpitCase> {};

TEST_P(SpitComesAtTest, WarnsOfSpitsWhosePathPassesNear) {
  const SpitCase& c = GetParam();
  float eta = -1;
  // The target is at (0, 0.6, 0) and a path counts as near within 1.5 units.
  EXPECT_EQ(SpitComesAt(c.from, c.velocity, csVector3(0, 0.6f, 0), 1.5f, c.lifeLeft, eta),
            c.coming);
  if (c.coming) {
    EXPECT_NEAR(eta, c.eta, 1e-3f);
  }
}

// Arrival time is distance over speed: 30 / 10 = 3 for the first row. The grazing spit passes 1
// unit away, inside the reach, the wide one 3 units away. The one starting at 60 would need 6
// seconds but has 5 left. The last row has zero speed, so no arrival time can be derived from it.
INSTANTIATE_TEST_SUITE_P(
    Spits, SpitComesAtTest,
    ::testing::Values(SpitCase{"StraightAt", {0, 0.6f, -30}, {0, 0, 10}, 5, true, 3},
                      SpitCase{"GrazingWithinReach", {1, 0.6f, -20}, {0, 0, 10}, 5, true, 2},
                      SpitCase{"WideMiss", {3, 0.6f, -20}, {0, 0, 10}, 5, false, 0},
                      SpitCase{"FlyingAway", {0, 0.6f, -20}, {0, 0, -10}, 5, false, 0},
                      SpitCase{"GoneBeforeItArrives", {0, 0.6f, -60}, {0, 0, 10}, 5, false, 0},
                      SpitCase{"StandingStill", {0, 0.6f, -2}, {0, 0, 0}, 5, false, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ThreatViewTest, SmallIsAFewPixelsAndNamesAreTheDumpsOwn) {
  // The limit lies somewhere between 4 and 40 pixels; its exact value is not fixed by this test.
  EXPECT_TRUE(TooSmallToSee(4));
  EXPECT_FALSE(TooSmallToSee(40));
  EXPECT_STREQ(StyleName(ThreatStyle::Edge), "edge");
  EXPECT_STREQ(StyleName(ThreatStyle::InView), "in_view");
  EXPECT_STREQ(KindName(ThreatKind::Spit), "spit");
  EXPECT_STREQ(KindName(ThreatKind::Enemy), "enemy");
}

}  // namespace

namespace {

// Uses the same screen size and inset as the SpreadEdgeArrows calls below. They have to agree, or
// the arrows would start off the rectangle along which they are moved.
HudIndicator EdgeAt(float bearing, float distance) {
  HudIndicator it;
  it.style = ThreatStyle::Edge;
  it.bearing = bearing;
  it.distance = distance;
  EdgePoint(bearing, 1280, 720, 40, it.x, it.y);
  return it;
}

// Bearings -179, 180 and 178 land at about x = 646, 640 and 629 on the bottom edge, all within
// some 17 pixels, while at least 47 are demanded between any two afterwards. The order of the list
// matters: its first entry is the one that keeps its place.
TEST(SpreadEdgeArrowsTest, CrowdedArrowsMoveApartAlongTheEdgeAndTheNearestStays) {
  // Nearest first, as the HUD keeps them; three crowd the bottom middle.
  HudIndicator list[] = {EdgeAt(-179, 12), EdgeAt(180, 20), EdgeAt(90, 25), EdgeAt(178, 30)};
  list[2].style = ThreatStyle::Marker;  // not an arrow: never moved
  const float markerX = list[2].x, nearestX = list[0].x;
  SpreadEdgeArrows(list, 4, 1280, 720, 40);
  EXPECT_FLOAT_EQ(list[0].x, nearestX) << "the nearest keeps its true place";
  // Index 2 is the marker and is left out. Taking j above i compares each of the three pairs once.
  for (int i : {0, 1, 3}) {
    EXPECT_NEAR(list[i].y, 680, 0.5f) << "still on the bottom edge";
    for (int j : {0, 1, 3}) {
      if (j > i) {
        EXPECT_GE(std::hypot(list[i].x - list[j].x, list[i].y - list[j].y), 47.0f) << i << j;
      }
    }
  }
  EXPECT_FLOAT_EQ(list[2].x, markerX);
}

TEST(SpreadEdgeArrowsTest, ArrowsApartAlreadyStayPut) {
  // These sit at the middle of the top, left and bottom edges. The closest two are about 680
  // pixels apart, so there is nothing to spread.
  HudIndicator list[] = {EdgeAt(0, 10), EdgeAt(90, 10), EdgeAt(180, 10)};
  HudIndicator before[3] = {list[0], list[1], list[2]};
  SpreadEdgeArrows(list, 3, 1280, 720, 40);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(list[i].x, before[i].x);
    EXPECT_FLOAT_EQ(list[i].y, before[i].y);
  }
}

}  // namespace

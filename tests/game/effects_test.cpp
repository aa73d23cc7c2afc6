// Short-lived effect entities: made by one recipe, gone 5000 ms later
// whatever happened to them meanwhile.
#include "fight_support.h"

namespace {

// One recipe to try and what should come of it. With `factory` and `file` both null the recipe
// names no model, so that row expects no model error. A named model that cannot be loaded expects
// one, and the entity must still live its full time.
struct EffectCase {
  const char* label;
  const char* name;
  const char* factory;
  const char* file;
  bool hideMeanwhile;
  bool expectModelError;
};

class EffectLifeTest : public testing::TestWithParam<EffectCase> {};

TEST_P(EffectLifeTest, LivesFiveSecondsThenRemovesItself) {
  const EffectCase& c = GetParam();
  unsigned long made = 0, lastSeen = 0;
  std::string behaviourName;
  bool created = false;
  GameRunResult run = RunGame(
      [&](MainAppTestAccess& app, unsigned long frame) {
        if (frame == kAskForGame) app.Send("menu", "enter_game");
        if (frame < kSettled) return true;
        if (frame == kSettled) {
          EffectRecipe effect;
          effect.name = c.name;
          effect.factory = c.factory;
          effect.file = c.file;
          effect.position = AtPlayer(app, csVector3(0, 0, -3));
          effect.sector = PlayerSector(app);
          effect.creationError = "Error creating effect!";
          iCelEntity* e = CreateEffect(app.PhysicalLayer(), app.BehaviourLayer(), effect);
          created = e != nullptr;
          // Ends the run at once; `created` stays false and the assertion after the run reports it
          // with the output.
          if (!e) return false;
          behaviourName = e->GetBehaviour()->GetName();
          if (c.hideMeanwhile) PutOutOfPlay(e, PlayerSector(app));
          made = frame;
        }
        // The lookup goes by name, not visibility, so the hidden case still counts as present
        // until the entity itself is removed.
        if (app.PhysicalLayer()->FindEntity(c.name)) lastSeen = frame;
        // 340 frames of 16 ms are 5440 ms, past the due time; counted from frame 30 they end at
        // 370, inside the cap of 400.
        return frame < made + 340;
      },
      {}, 400);
  ASSERT_TRUE(created) << run.output;
  EXPECT_EQ(behaviourName, "Shoot_behave");
  // 5000 ms at 16 ms a frame: due in the 313th frame after.
  EXPECT_GE((lastSeen - made) * 16, 4990u);
  // Together the bounds admit 312 frames (4992 ms) or 313 (5008 ms); 311 gives 4976 and 314 gives
  // 5024.
  EXPECT_LE((lastSeen - made) * 16, 5016u);
  EXPECT_EQ(CountOf(run.output, "Error loading model!"), c.expectModelError ? 1 : 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EffectLifeTest,
    testing::Values(
        EffectCase{"explosion", "explosion", "partExplosion", "explosion", false, false},
        EffectCase{"big", "bigexplosion", "partBigExplosion", "bigexplosion", false, false},
        EffectCase{"acid", "acid", "partAcid", "acid", false, false},
        EffectCase{"emptyShotHiddenByABlast", "shoot", nullptr, nullptr, true, false},
        EffectCase{"missingFile", "explosion", "partExplosion", "no-such-file", false, true},
        EffectCase{"unknownFactory", "explosion", "partNothing", "explosion", false, true}),
    [](const testing::TestParamInfo<EffectCase>& info) { return info.param.label; });

}  // namespace

// Start-up of the program: the plug-in request, the factories and the exit
// statuses of each failure.
#include "game_harness.h"

namespace {

TEST(StartupTest, HelpPrintsTheOptionsAndExitsZero) {
  GameRunResult run = RunGame(nullptr, {"--help"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.output.find("--video=opengl|offscreen|null"), std::string::npos);
  EXPECT_EQ(run.frames, 0u) << "help must not enter the run loop";
}

TEST(StartupTest, MissingPluginFailsInitialisationWithStatusOne) {
  csPluginCatalogue::Hide("crystalspace.sndsys.element.loader");
  GameRunResult run = RunGame(nullptr);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(CountOf(run.output, "ERROR [KELVOX]: Can't initialize plugins!"), 1);
  EXPECT_EQ(run.frames, 0u);
}

TEST(StartupTest, MissingXmlBehaviourLayerFailsWithStatusTwo) {
  csPluginCatalogue::Hide("cel.behaviourlayer.xml");
  GameRunResult run = RunGame(nullptr);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(CountOf(run.output, "Can't load XML behaviour layer!"), 1);
}

struct FactoryCase {
  const char* id;
  const char* message;
};

class MissingFactoryTest : public testing::TestWithParam<FactoryCase> {};

TEST_P(MissingFactoryTest, ReportsOnlyThatFactoryAndExitsTwo) {
  csPluginCatalogue::Hide(GetParam().id);
  GameRunResult run = RunGame(nullptr);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(CountOf(run.output, GetParam().message), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "ERROR [KELVOX]"), 1) << "exactly one report: " << run.output;
  EXPECT_EQ(run.frames, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFactory, MissingFactoryTest,
    testing::Values(
        FactoryCase{"cel.pcfactory.zonemanager", "Error loading pczonemanager factory!"},
        FactoryCase{"cel.pcfactory.solid", "Error loading pcsolid factory!"},
        FactoryCase{"cel.pcfactory.colldet", "Error loading pccolldet factory!"},
        FactoryCase{"cel.pcfactory.defaultcamera", "Error loading pcdefaultcamera factory!"},
        FactoryCase{"cel.pcfactory.mesh", "Error loading pcmesh factory!"},
        FactoryCase{"cel.pcfactory.linmove", "Error loading pclinmove factory!"},
        FactoryCase{"cel.pcfactory.pccommandinput", "Error loading pccommandinput factory!"},
        FactoryCase{"cel.pcfactory.actormove", "Error loading pcactormove factory!"},
        FactoryCase{"cel.pcfactory.properties", "Error loading pcproperties factory!"},
        FactoryCase{"cel.pcfactory.timer", "Error loading pctimer factory!"},
        FactoryCase{"cel.pcfactory.spawn", "Error loading pcspawn factory!"},
        FactoryCase{"cel.pcfactory.region", "Error loading pcregion factory!"},
        FactoryCase{"cel.pcfactory.tooltip", "Error loading pctooltip factory!"},
        FactoryCase{"cel.pcfactory.billboard", "Error loading pcbillboard factory!"}));

struct BadCommandLine {
  const char* arg;
  const char* message;
};

class BadCommandLineTest : public testing::TestWithParam<BadCommandLine> {};

TEST_P(BadCommandLineTest, ExitsNonZeroBeforeOpeningAnything) {
  GameRunResult run = RunGame(nullptr, {GetParam().arg});
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
  EXPECT_EQ(run.frames, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Options, BadCommandLineTest,
    testing::Values(BadCommandLine{"--video=vulkan", "unknown video driver 'vulkan'"},
                    BadCommandLine{"--mode=800", "bad --mode '800'"},
                    BadCommandLine{"--mode=0x600", "bad --mode '0x600'"},
                    BadCommandLine{"--data-dir=/no/such/dir", "'/no/such/dir' does not exist"},
                    BadCommandLine{"--script=/no/such/script", "cannot read script"},
                    BadCommandLine{"--frobnicate", "unknown option '--frobnicate'"}));

}  // namespace

// Start-up of the program: the plug-in request, the factories and the exit
// statuses of each failure.
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "engine/app/options.h"
#include "game_harness.h"
#include "tests/support/temp_dir.h"

namespace {

// The label becomes the suffix of the generated test's name, so it has to be unique within the
// suite and made of letters, digits and underscores. The option is passed as the sole argument.
struct HelpCase {
  const char* label;
  const char* option;
};

class HelpTest : public testing::TestWithParam<HelpCase> {};

TEST_P(HelpTest, SaysWhatTheGameIsAndListsEveryOptionAndTheControls) {
  // No frame callback is given, because a help run is expected to end without reaching a frame.
  GameRunResult run = RunGame(nullptr, {GetParam().option});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.frames, 0u) << "help must not enter the run loop";
  // rfind with start position 0 can match nowhere but at the very beginning, so a result of 0
  // means "starts with" and anything else is npos.
  EXPECT_EQ(run.output.rfind("KELVOX ", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("3D action game"), std::string::npos);
  EXPECT_NE(run.output.find("--video=opengl|offscreen|null"), std::string::npos);
  // The names come from the program's own option table, so an option added there without a help
  // line fails here. The leading newline and two spaces demand that the name opens an indented
  // line rather than turning up inside some other option's text.
  for (const csOptionRow& row : csFrameworkOptionTable())
    EXPECT_NE(run.output.find(std::string("\n  ") + row.name), std::string::npos) << row.name;
  // The key names are searched from this offset on, so words in the option list above cannot
  // satisfy them. The assertion stops the test first: searching from npos would find nothing and
  // add eight misleading failures. The blank after S, D and A makes the single letter the whole
  // key name, so a line starting with "Start" would not pass for S.
  size_t controls = run.output.find("\nControls:\n");
  ASSERT_NE(controls, std::string::npos) << run.output;
  for (const char* key :
       {"Escape", "Return", "Up, Down", "Left, Right", "S ", "D ", "A ", "Pad Start"})
    EXPECT_NE(run.output.find(std::string("\n  ") + key, controls), std::string::npos) << key;
}

INSTANTIATE_TEST_SUITE_P(LongAndShort, HelpTest,
                         testing::Values(HelpCase{"long", "--help"}, HelpCase{"short", "-h"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(StartupTest, VersionPrintsOneLineAndOpensNothing) {
  GameRunResult run = RunGame(nullptr, {"--version"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.frames, 0u);
  // This has to be an assertion, since the next check indexes the output. The prefix "kelvox "
  // fills positions 0 to 6, which makes position 7 the first character of the version.
  ASSERT_EQ(run.output.rfind("kelvox ", 0), 0u) << run.output;
  // isdigit is undefined for negative values other than EOF, and plain char may be signed, hence
  // the cast.
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(run.output[7]))) << run.output;
  EXPECT_EQ(CountOf(run.output, "\n"), 1) << run.output;
}

// A folder that is not the game's data set: a plain file, or a folder
// without the menu map (as when --data-dir names the repository, not data/).
struct NotTheData {
  // A fatal assertion cannot be used in a constructor, so a failed temporary directory is
  // signalled by leaving both strings empty. The test asserts on dir before it uses either.
  NotTheData() {
    if (made.path.empty()) return;
    dir = made.path.string();
    std::filesystem::create_directory(dir + "/level");
    // The unnamed stream is destroyed at the end of the statement, which closes the file and
    // writes it out before the game starts. A level map is present on purpose: it must not be
    // enough for the folder to count as the data set.
    std::ofstream(dir + "/level/world") << "<world/>";
    // This path exists but is a regular file, so the refusal has to come from what it is and not
    // from its absence.
    file = dir + "/level/world";
  }
  TempDir made{"kelvox-nodata"};
  std::string dir, file;  // empty when no directory could be made
};

struct DataDirCase {
  const char* label;
  bool aFile;     // name the file instead of the folder
  bool separate;  // "--data-dir DIR" instead of "--data-dir=DIR"
};

class WrongDataDirTest : public testing::TestWithParam<DataDirCase> {};

TEST_P(WrongDataDirTest, GivesOneMessageNamingTheFolderAndTheOption) {
  NotTheData data;
  ASSERT_FALSE(data.dir.empty());
  // Both branches are members of data, so the reference binds to a string that lives until the end
  // of the test.
  const std::string& named = GetParam().aFile ? data.file : data.dir;
  // The separate form is two arguments, the joined form a single one; both have to lead to the
  // same message.
  std::vector<std::string> args = GetParam().separate
                                      ? std::vector<std::string>{"--data-dir", named}
                                      : std::vector<std::string>{"--data-dir=" + named};
  GameRunResult run = RunGame(nullptr, args);
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_EQ(run.frames, 0u);
  // Counting line ends counts messages: a second complaint from a later start-up step would raise
  // this to two.
  EXPECT_EQ(CountOf(run.output, "\n"), 1) << "one message, not a cascade: " << run.output;
  // The quotes are part of the search, so the path must be repeated exactly as it was given, with
  // nothing added before or after it.
  EXPECT_NE(run.output.find("'" + named + "'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("--data-dir=DIR"), std::string::npos) << run.output;
}

// The four cases are the full product of folder or file with joined or separate argument.
INSTANTIATE_TEST_SUITE_P(Folders, WrongDataDirTest,
                         testing::Values(DataDirCase{"FolderWithoutMenu", false, false},
                                         DataDirCase{"FolderWithoutMenuAfterASpace", false, true},
                                         DataDirCase{"AFile", true, false},
                                         DataDirCase{"AFileAfterASpace", true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(StartupTest, MissingPluginFailsInitialisationWithStatusOne) {
  // The plug-in has to be hidden before RunGame, because the request for it is made during
  // start-up. This failure has status 1, whereas the behaviour layer and the property class
  // factories below give 2.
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

// id is what gets hidden from the catalogue; message is the complete text expected for that one
// factory.
struct FactoryCase {
  const char* label;
  const char* id;
  const char* message;
};

class MissingFactoryTest : public testing::TestWithParam<FactoryCase> {};

TEST_P(MissingFactoryTest, ReportsOnlyThatFactoryAndExitsTwo) {
  csPluginCatalogue::Hide(GetParam().id);
  GameRunResult run = RunGame(nullptr);
  EXPECT_EQ(run.exitStatus, 2);
  // The two counts work together. The first shows that the expected message appears once, the
  // second that the error prefix appears once in the whole output, so no other factory can have
  // been reported as well.
  EXPECT_EQ(CountOf(run.output, GetParam().message), 1) << run.output;
  EXPECT_EQ(CountOf(run.output, "ERROR [KELVOX]"), 1) << "exactly one report: " << run.output;
  EXPECT_EQ(run.frames, 0u);
}

// Labels, ids and messages are written out instead of being derived from one another, because the
// ids are not uniform: the command input one is "cel.pcfactory.pccommandinput", with a "pc" the
// other ids lack. A factory added to the program's start-up needs its own row here.
INSTANTIATE_TEST_SUITE_P(
    EveryFactory, MissingFactoryTest,
    testing::Values(
        FactoryCase{"zonemanager", "cel.pcfactory.zonemanager",
                    "Error loading pczonemanager factory!"},
        FactoryCase{"solid", "cel.pcfactory.solid", "Error loading pcsolid factory!"},
        FactoryCase{"colldet", "cel.pcfactory.colldet", "Error loading pccolldet factory!"},
        FactoryCase{"defaultcamera", "cel.pcfactory.defaultcamera",
                    "Error loading pcdefaultcamera factory!"},
        FactoryCase{"mesh", "cel.pcfactory.mesh", "Error loading pcmesh factory!"},
        FactoryCase{"linmove", "cel.pcfactory.linmove", "Error loading pclinmove factory!"},
        FactoryCase{"commandinput", "cel.pcfactory.pccommandinput",
                    "Error loading pccommandinput factory!"},
        FactoryCase{"actormove", "cel.pcfactory.actormove", "Error loading pcactormove factory!"},
        FactoryCase{"properties", "cel.pcfactory.properties",
                    "Error loading pcproperties factory!"},
        FactoryCase{"timer", "cel.pcfactory.timer", "Error loading pctimer factory!"},
        FactoryCase{"spawn", "cel.pcfactory.spawn", "Error loading pcspawn factory!"},
        FactoryCase{"region", "cel.pcfactory.region", "Error loading pcregion factory!"},
        FactoryCase{"tooltip", "cel.pcfactory.tooltip", "Error loading pctooltip factory!"},
        FactoryCase{"billboard", "cel.pcfactory.billboard", "Error loading pcbillboard factory!"}),
    [](const auto& info) { return std::string(info.param.label); });

// message is a fragment looked for anywhere in the output, so the wording around it may change
// freely.
struct BadCommandLine {
  const char* label;
  const char* arg;
  const char* message;
};

class BadCommandLineTest : public testing::TestWithParam<BadCommandLine> {};

TEST_P(BadCommandLineTest, ExitsNonZeroBeforeOpeningAnything) {
  GameRunResult run = RunGame(nullptr, {GetParam().arg});
  // The exact status is left open here, unlike in the plug-in and factory tests, which fix it at 1
  // or 2.
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
  EXPECT_EQ(run.frames, 0u);
}

// "0x600" is meant as width 0 by height 600, not as a hexadecimal number, and is refused for the
// zero. "800" is refused because it has no height at all. The two paths under /no/such must not
// exist on the machine running the tests.
INSTANTIATE_TEST_SUITE_P(
    Options, BadCommandLineTest,
    testing::Values(
        BadCommandLine{"unknown_video", "--video=vulkan", "unknown video driver 'vulkan'"},
        BadCommandLine{"mode_without_height", "--mode=800", "bad --mode '800'"},
        BadCommandLine{"zero_width", "--mode=0x600", "bad --mode '0x600'"},
        BadCommandLine{"missing_data_dir", "--data-dir=/no/such/dir",
                       "'/no/such/dir' does not exist"},
        BadCommandLine{"missing_script", "--script=/no/such/script", "cannot read script"},
        BadCommandLine{"unknown_option", "--frobnicate", "unknown option '--frobnicate'"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace

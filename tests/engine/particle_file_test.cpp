// Particle files: the game's four load with nothing to say; broken files
// are refused with the file and line named; values out of range are clamped
// with a warning and values that are not numbers refuse their system; an
// unknown factory name finds nothing.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/scene/particle_reader.h"
#include "tests/engine/particle_env.h"

namespace {

TEST(ParticleFileTest, TheGameFilesLoadCleanly) {
  ParticleEnv env;
  const struct {
    const char* file;
    const char* factory;
  } kGameFiles[] = {{"fire", "partSphere"},
                    {"explosion", "partExplosion"},
                    {"bigexplosion", "partBigExplosion"},
                    {"acid", "partAcid"}};
  // One env serves all four loads, so its report list gathers across them and the check after the
  // loop covers every file at once. The load is asserted, not just expected, because the next line
  // dereferences the file.
  for (const auto& f : kGameFiles) {
    csRef<iParticleFile> file = env.Load(std::string("/this/model/") + f.file);
    ASSERT_TRUE(file.IsValid()) << f.file;
    EXPECT_NE(file->FindFactory(f.factory), nullptr) << f.file;
  }
  EXPECT_TRUE(env.reports->entries.empty()) << "no warnings, no errors, textures found";
}

TEST(ParticleFileTest, FactoriesAreFoundByName) {
  ParticleEnv env;
  env.Write("two", R"(<particles>
  <system name="spark" max="10"><emitter burst="5"/></system>
  <system name="puff" max="20"><emitter rate="5"/></system>
  <system name="spark" max="30"><emitter burst="5"/></system>
</particles>)");
  csRef<iParticleFile> file = env.Load("/test/two");
  ASSERT_TRUE(file.IsValid());
  EXPECT_EQ(file->GetFactoryCount(), 2u) << "the second 'spark' is ignored";
  ASSERT_NE(file->FindFactory("puff"), nullptr);
  EXPECT_EQ(file->FindFactory("puff")->GetMaxParticles(), 20u);
  EXPECT_EQ(file->FindFactory("spark")->GetMaxParticles(), 10u) << "the first wins";
  EXPECT_EQ(file->FindFactory("smoke"), nullptr);
  // A null name has to be answered like an unknown one, with a null factory.
  EXPECT_EQ(file->FindFactory(nullptr), nullptr);
  EXPECT_EQ(env.Warnings({"/test/two:4", "second system 'spark'"}), 1);
}

TEST(ParticleFileTest, MissingTextureIsAWarningAndTheSystemStillLoads) {
  ParticleEnv env;
  env.Write("fx", OneSystem(R"(texture="none.png")", "    <emitter burst=\"3\"/>\n"));
  csRef<iParticleFile> file = env.Load("/test/fx");
  ASSERT_TRUE(file.IsValid());
  EXPECT_NE(file->FindFactory("fx"), nullptr);
  // The texture is given as a bare "none.png" but reported as "/test/none.png": the name is
  // resolved against the folder of the particle file.
  EXPECT_EQ(env.Warnings({"/test/fx:2", "/test/none.png"}), 1);
}

TEST(ParticleFileTest, TexturesPastTheFilesPixelBudgetBecomeDiscs) {
  ParticleEnv env;
  // Two textures of 1600 x 1600: each fits the file's four million pixels,
  // both together do not.
  std::vector<uint8_t> rgba(1600 * 1600 * 4, 200);
  csRef<iImageIO> io(csQueryRegistry<iImageIO>(env.reg));
  // The images are written straight into the data folder on disk, while the loader reads them by
  // their /test paths. They have to be there before the load, or the warning would be about a
  // missing texture instead of the budget.
  ASSERT_TRUE(io->SavePNG((env.data.Dir() + "/a.png").c_str(), rgba.data(), 1600, 1600));
  ASSERT_TRUE(io->SavePNG((env.data.Dir() + "/b.png").c_str(), rgba.data(), 1600, 1600));
  env.Write("big",
            "<particles>\n"
            "  <system name=\"a\" texture=\"a.png\"><emitter burst=\"1\"/></system>\n"
            "  <system name=\"b\" texture=\"b.png\"><emitter burst=\"1\"/></system>\n"
            "</particles>\n");
  csRef<iParticleFile> file = env.Load("/test/big");
  ASSERT_TRUE(file.IsValid());
  EXPECT_EQ(file->GetFactoryCount(), 2u) << "both systems load";
  // Each image has 1600 x 1600 = 2,560,000 pixels. The first in file order fits; adding the second
  // would make 5,120,000, so only b.png is warned about and a.png has no warning of any kind.
  // Swapping the two systems would swap the roles.
  EXPECT_EQ(env.Warnings({"/test/b.png", "would pass 4 million pixels"}), 1);
  EXPECT_EQ(env.Warnings({"/test/a.png"}), 0);
}

TEST(ParticleFileTest, ManySystemsReadOnceEachWithDuplicatesIgnored) {
  ParticleEnv env;
  std::string text = "<particles>\n";
  // Names repeat after half the count: i = 0 and i = 10000 both give "s0". So 20000 systems carry
  // 10000 different names, and each duplicate stands 10000 systems after its first copy.
  constexpr int kSystems = 20000;
  for (int i = 0; i < kSystems; ++i)
    text += "<system name=\"s" + std::to_string(i % (kSystems / 2)) +
            "\"><emitter burst=\"1\"/></system>\n";
  text += "</particles>\n";
  env.Write("many", text);
  csRef<iParticleFile> file = env.Load("/test/many");
  ASSERT_TRUE(file.IsValid());
  EXPECT_EQ(file->GetFactoryCount(), static_cast<size_t>(kSystems / 2)) << "second copies ignored";
}

// A file the loader refuses, and what the report must say.
struct BadFile {
  // Used as the test's name by the lambda at the end of the table, so it must be unique there and
  // hold only letters and digits, as GoogleTest requires.
  const char* label;
  std::optional<std::string> text;  // none: no file at all
  std::vector<std::string> reported;
};

class ParticleBadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(ParticleBadFileTest, IsRefusedNamingFileAndLine) {
  ParticleEnv env;
  const BadFile& p = GetParam();
  // A case without text writes nothing, so the load fails at reading; every other case gets as far
  // as the parser. The optional keeps a missing file apart from an empty one, which is refused
  // with a different message.
  if (p.text) env.Write("fx", *p.text);
  csRef<iParticleFile> file = env.Load("/test/fx");
  EXPECT_FALSE(file.IsValid());
  // Exactly one error has to match the expected parts: none means the refusal went unexplained,
  // two mean it was reported twice. On failure all reports are printed.
  EXPECT_EQ(env.Errors(p.reported), 1) << env.AllReports();
}

INSTANTIATE_TEST_SUITE_P(
    Files, ParticleBadFileTest,
    ::testing::Values(
        BadFile{"Missing", std::nullopt, {"/test/fx", "cannot read"}},
        BadFile{"Empty", "", {"/test/fx:1", "malformed XML"}},
        BadFile{"Truncated",
                "<particles>\n  <system name=\"a\">\n    <emitter burst=",
                {"/test/fx:3", "malformed XML"}},
        BadFile{"BrokenTag",
                "<particles>\n\n  <system name=\"a\" <emitter/>\n</particles>\n",
                {"/test/fx:3", "malformed XML"}},
        BadFile{"WrongRoot",
                "<?xml version=\"1.0\"?>\n<world/>\n",
                {"/test/fx:2", "not a particle file", "<world>"}},
        BadFile{"NoSystem",
                "<particles>\n  <smoke/>\n</particles>\n",
                {"/test/fx:1", "no usable particle system"}},
        BadFile{"NameMissing",
                "<particles>\n  <system max=\"3\"/>\n</particles>\n",
                {"/test/fx:2", "needs a name"}},
        BadFile{"NaN",
                OneSystem("", "    <particle life=\"nan\"/>\n"),
                {"/test/fx:3", "life", "not a number"}},
        BadFile{"Infinite",
                OneSystem("", "    <particle speed=\"1 inf\"/>\n"),
                {"/test/fx:3", "speed", "not a number"}},
        BadFile{"Words",
                OneSystem("", "    <emitter rate=\"lots\"/>\n"),
                {"/test/fx:3", "rate", "not a number"}},
        BadFile{"TooManyNumbers",
                OneSystem("", "    <motion gravity=\"0 1 2 3\"/>\n"),
                {"/test/fx:3", "gravity"}},
        BadFile{"UnknownBlend", OneSystem("blend=\"glow\"", ""), {"/test/fx:2", "blend='glow'"}},
        BadFile{"UnknownShape",
                OneSystem("", "    <emitter shape=\"cone\"/>\n"),
                {"/test/fx:3", "shape='cone'"}},
        BadFile{
            "KeysOutOfOrder",
            OneSystem("",
                      "    <size at=\"0.5\" value=\"1\"/>\n    <size at=\"0.2\" value=\"1\"/>\n"),
            {"/test/fx:4", "comes before"}},
        BadFile{"TextureOutside",
                OneSystem("texture=\"../../etc/passwd\"", ""),
                {"/test/fx:2", "texture"}}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.label; });

// ---- Values out of range -------------------------------------------------------------

// One system read from `attributes` and `body`; its warnings in `warnings`.
csParticleDef ReadOne(const std::string& attributes, const std::string& body,
                      std::vector<std::string>& warnings) {
  // Calls the reader directly on the text, with no engine or file system behind it. "/test/fx" is
  // only the name that the messages carry.
  std::vector<csParticleDef> defs;
  std::vector<csParticleMessage> messages;
  bool ok = csReadParticleFile(OneSystem(attributes, body), "/test/fx", defs, messages);
  // A function that returns a value can't use the ASSERT macros, so a failed read is recorded here
  // and the code runs on. That is why the return below falls back to a default definition: front()
  // on an empty vector is undefined.
  EXPECT_TRUE(ok);
  for (const csParticleMessage& m : messages) {
    // Clamping must never be reported as an error, so any other severity fails the calling test.
    // Texts are appended; the caller passes in an empty vector.
    EXPECT_EQ(m.severity, CS_REPORTER_SEVERITY_WARNING) << m.text;
    warnings.push_back(m.text);
  }
  return defs.empty() ? csParticleDef() : defs.front();
}

struct Absurd {
  const char* label;
  const char* attributes;
  std::string body;
  // Judges the definition after reading; true when the value was brought to its limit.
  std::function<bool(const csParticleDef&)> clamped;
  const char* warned;  // a part of the warning
};

class ParticleAbsurdValueTest : public ::testing::TestWithParam<Absurd> {};

TEST_P(ParticleAbsurdValueTest, IsClampedWithAWarning) {
  const Absurd& p = GetParam();
  std::vector<std::string> warnings;
  csParticleDef def = ReadOne(p.attributes, p.body, warnings);
  EXPECT_TRUE(p.clamped(def));
  bool named = false;
  // One matching warning is enough, since a case may cause several. The last loop is stricter:
  // rfind with position 0 is a starts-with test, and every warning must open with the file's name
  // and a line.
  for (const std::string& w : warnings) named = named || w.find(p.warned) != std::string::npos;
  EXPECT_TRUE(named) << "expected a warning with '" << p.warned << "'";
  for (const std::string& w : warnings) EXPECT_EQ(w.rfind("/test/fx:", 0), 0u) << w;
}

// Most cases carry burst="1" so that the system emits something and the value under test stands
// alone; EmitsNothing is the one about a silent system. A limit may depend on another value:
// BurstPastCap clamps 1e12 to its own max of 10. A single life number sets both ends, so 1e6 gives
// 60 and 60. "max=1e+30" shows that the warning prints the parsed number, not the file's spelling.
INSTANTIATE_TEST_SUITE_P(
    Values, ParticleAbsurdValueTest,
    ::testing::Values(
        Absurd{"NegativeCap", "max=\"-5\"", "<emitter burst=\"1\"/>",
               [](const csParticleDef& d) { return d.maxParticles == 1; }, "max=-5"},
        Absurd{"HugeCap", "max=\"1e30\"", "<emitter burst=\"1\"/>",
               [](const csParticleDef& d) { return d.maxParticles == 4096; }, "max=1e+30"},
        Absurd{"BurstPastCap", "max=\"10\"", "<emitter burst=\"1e12\"/>",
               [](const csParticleDef& d) { return d.burst == 10; }, "burst"},
        Absurd{"HugeRate", "", "<emitter rate=\"1e9\"/>",
               [](const csParticleDef& d) { return d.rate == 10000; }, "rate"},
        Absurd{"NegativeRate", "", "<emitter burst=\"1\" rate=\"-3\"/>",
               [](const csParticleDef& d) { return d.rate == 0; }, "rate=-3"},
        Absurd{"EndlessLife", "", "<emitter burst=\"1\"/><particle life=\"1e6\"/>",
               [](const csParticleDef& d) { return d.lifeMin == 60 && d.lifeMax == 60; }, "life"},
        Absurd{"NoLife", "", "<emitter burst=\"1\"/><particle life=\"0\"/>",
               [](const csParticleDef& d) { return d.lifeMin > 0; }, "life"},
        Absurd{"ReversedRange", "", "<emitter burst=\"1\"/><particle speed=\"5 2\"/>",
               [](const csParticleDef& d) { return d.speedMin == 2 && d.speedMax == 5; },
               "swapped"},
        Absurd{"HugeSize", "", "<emitter burst=\"1\"/><size at=\"0\" value=\"1e20\"/>",
               [](const csParticleDef& d) { return d.size.keys[0].value == 100; }, "value"},
        Absurd{"NegativeSize", "", "<emitter burst=\"1\"/><size at=\"0\" value=\"-2\"/>",
               [](const csParticleDef& d) { return d.size.keys[0].value == 0; }, "value"},
        Absurd{"KeyPastTheEnd", "", "<emitter burst=\"1\"/><color at=\"7\" value=\"1 0 0\"/>",
               [](const csParticleDef& d) { return d.color.keys[0].at == 1; }, "at=7"},
        Absurd{"BrightColour", "", "<emitter burst=\"1\"/><color at=\"0\" value=\"9 0 0 1\"/>",
               [](const csParticleDef& d) { return d.color.keys[0].value.red == 1; }, "value"},
        Absurd{"NoDirection", "", "<emitter burst=\"1\"/><particle direction=\"0 0 0\"/>",
               [](const csParticleDef& d) { return d.direction == csVector3(0, 1, 0); },
               "direction"},
        Absurd{"TooManyKeys", "",
               "<emitter burst=\"1\"/>" +
                   [] {
                     // Ten keys at 0.0, 0.1 up to 0.9, in rising order because a key that comes
                     // before its predecessor refuses the whole file. Eight are kept and the last
                     // two are ignored with a warning.
                     std::string keys;
                     for (int i = 0; i < 10; ++i)
                       keys += "<size at=\"" + std::to_string(i / 10.0) + "\" value=\"1\"/>";
                     return keys;
                   }(),
               [](const csParticleDef& d) { return d.size.count == 8; }, "ignored"},
        Absurd{"EmitsNothing", "", "<emitter rate=\"0\"/>",
               [](const csParticleDef& d) { return d.rate == 0 && d.burst == 0; },
               "emits nothing"}),
    [](const ::testing::TestParamInfo<Absurd>& info) { return info.param.label; });

}  // namespace

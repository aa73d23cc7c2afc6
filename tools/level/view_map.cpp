// Looks at one map on its own: loads it with the engine's loader and draws
// it off-screen with the game's renderer into a PNG.
//
//   view_map [--data-dir=DIR] [--mode=WxH] [--start=NAME]
//            [--eye=x,y,z --target=x,y,z]
//            [--sprite=MODEL.cfg:x,y,z[:yrot[:animation]]]... [--time=SECONDS] MAP OUT.png
//
// MAP is a VFS path ("/this/level/world"). Without --eye the camera stands
// at the start position (default "Camera"); with it, it looks from the eye
// at the target in the start position's sector. Each --sprite stands a
// Cal3D character (a VFS path) there, turned by yrot radians, playing the
// cycle `animation`; the picture is taken --time seconds into it. To judge a
// model in its world, or a place with a character for scale.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/api/builtin_plugins.h"
#include "engine/api/cal3d.h"
#include "engine/api/clock.h"
#include "engine/api/cmdline.h"
#include "engine/api/graphics.h"
#include "engine/api/image.h"
#include "engine/api/loader.h"
#include "engine/api/map_values.h"
#include "engine/api/options.h"
#include "engine/api/plugin.h"
#include "engine/api/reporter.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"
#include "engine/api/view.h"
#include "engine/app/options.h"

namespace {

constexpr csTicks kSpriteStepMs = 10;

struct SpriteOption {
  std::string cfg, animation;
  csVector3 pos;
  float yrot = 0;
};

// "MODEL.cfg:x,y,z[:yrot[:animation]]"
bool ParseSprite(const std::string& text, SpriteOption& out) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
    fields.push_back(text.substr(start, colon - start));
  fields.push_back(text.substr(start));
  std::string error;
  if (fields.size() < 2 || fields.size() > 4 || fields[0].empty() ||
      !csMapValues::ParseVector(fields[1].c_str(), out.pos, error))
    return false;
  out.cfg = fields[0];
  try {
    if (fields.size() > 2) out.yrot = std::stof(fields[2]);
    if (fields.size() > 3) out.animation = fields[3];
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

template <class T>
csRef<T> Load(iObjectRegistry* reg, iPluginManager* plugins, const char* id) {
  csRef<T> plugin(csLoadPlugin<T>(plugins, id));
  if (plugin) reg->Register(plugin, T::InterfaceName());
  return plugin;
}

bool Option(iCommandLineParser* cmdline, const char* name, csVector3& out) {
  const char* text = cmdline->GetOption(name);
  std::string error;
  if (text && !csMapValues::ParseVector(text, out, error)) {
    std::fprintf(stderr, "view_map: --%s: %s\n", name, error.c_str());
    std::exit(2);
  }
  return text != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> args{argv[0], "--video=offscreen"};
  std::vector<std::string> positional;
  std::vector<SpriteOption> sprites;
  const std::string spriteFlag = "--sprite=";
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind(spriteFlag, 0) == 0) {
      sprites.emplace_back();
      if (!ParseSprite(argv[i] + spriteFlag.size(), sprites.back())) {
        std::fprintf(stderr, "view_map: bad %s\n", argv[i]);
        return 2;
      }
    } else if (argv[i][0] == '-') {
      args.push_back(argv[i]);
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() != 2) {
    std::fprintf(stderr,
                 "usage: view_map [--data-dir=DIR] [--mode=WxH] [--start=NAME] "
                 "[--eye=x,y,z --target=x,y,z] "
                 "[--sprite=MODEL.cfg:x,y,z[:yrot[:animation]]]... [--time=SECONDS] MAP OUT.png\n");
    return 2;
  }
  // The framework's options (--data-dir, --mode) beside the viewer's own.
  csFrameworkOptions options;
  std::string error;
  if (!csParseFrameworkArguments(static_cast<int>(args.size()), args.data(), options, error)) {
    std::fprintf(stderr, "%s: %s\n", "view_map", error.c_str());
    return 2;
  }
  csRegisterEnginePlugins();
  csRef<iObjectRegistry> reg(csCreateObjectRegistry());
  csRegisterFrameworkOptions(reg, options);
  csRef<iCommandLineParser> cmdline(
      csCreateCommandLineParser(static_cast<int>(args.size()), args.data()));
  reg->Register(cmdline, "iCommandLineParser");
  csRef<iPluginManager> plugins(csCreatePluginManager(reg));
  reg->Register(plugins, "iPluginManager");
  csRef<iReporter> reporter = Load<iReporter>(reg, plugins, "crystalspace.utilities.reporter");
  Load<iStandardReporterListener>(reg, plugins, "crystalspace.utilities.stdrep");
  csRef<iVFS> vfs = Load<iVFS>(reg, plugins, "crystalspace.kernel.vfs");
  csRef<iImageIO> images =
      Load<iImageIO>(reg, plugins, "crystalspace.graphic.image.io.multiplexer");
  csRef<iGraphics3D> g3d = Load<iGraphics3D>(reg, plugins, "crystalspace.graphics3d.opengl");
  csRef<iEngine> engine = Load<iEngine>(reg, plugins, "crystalspace.engine.3d");
  csRef<iLoader> loader = Load<iLoader>(reg, plugins, "crystalspace.level.loader");
  if (!g3d || !g3d->Open()) return 1;
  // Sprites animate by the virtual clock, as in the game.
  csRef<iVirtualClock> clock(csCreateVirtualClock(kSpriteStepMs));
  reg->Register(clock, "iVirtualClock");

  iRegion* region = engine->CreateRegion("main");
  // The viewer shows the world without the game's entities.
  csIgnoredMapElements entityPart{"entity", "behaviour"};
  if (!loader->LoadMapFile(positional[0].c_str(), region, &entityPart)) return 1;
  const char* startName = cmdline->GetOption("start");
  iCameraPosition* start = engine->FindCameraPosition(startName ? startName : "Camera", region);
  if (!start) {
    std::fprintf(stderr, "view_map: no start position\n");
    return 1;
  }
  csRef<iView> view(csCreateView(engine, g3d));
  start->Load(view->GetCamera());
  csVector3 eye, target;
  if (Option(cmdline, "eye", eye)) {
    view->GetCamera()->SetPosition(eye);
    if (Option(cmdline, "target", target)) view->GetCamera()->LookAt(target);
  }
  std::map<std::string, csRef<iSpriteCal3DFactoryState>> models;
  std::vector<csRef<iMeshWrapper>> placed;
  for (const SpriteOption& s : sprites) {
    csRef<iSpriteCal3DFactoryState>& factory = models[s.cfg];
    if (!factory)
      factory = csRef<iSpriteCal3DFactoryState>(csLoadSpriteCal3DFactory(reg, s.cfg.c_str()));
    if (!factory) return 1;
    csRef<iMeshObject> object(factory->NewInstance());
    csRef<iMeshWrapper> mesh(
        engine->CreateMeshWrapper(object, "sprite", start->GetSector(), s.pos));
    mesh->GetMovable()->GetTransform().SetThis2Other(csYRotMatrix3(s.yrot));
    csRef<iSpriteCal3DState> state(scfQueryInterface<iSpriteCal3DState>(object));
    if (!s.animation.empty() && !state->SetAnimCycle(s.animation.c_str(), 1.0f)) {
      std::fprintf(stderr, "view_map: %s has no animation '%s'\n", s.cfg.c_str(),
                   s.animation.c_str());
      return 1;
    }
    placed.push_back(mesh);
  }
  const char* time = cmdline->GetOption("time");
  const float seconds = time ? std::strtof(time, nullptr) : 0.0f;
  for (float t = 0; t < seconds; t += kSpriteStepMs / 1000.0f) clock->Advance();

  g3d->BeginDraw(CSDRAW_3DGRAPHICS | CSDRAW_CLEARSCREEN | CSDRAW_CLEARZBUFFER);
  view->Draw();
  g3d->FinishDraw();
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  iGraphics2D* g2d = g3d->GetDriver2D();
  if (!g2d->ReadPixels(rgba, w, h) || !images->SavePNG(positional[1].c_str(), rgba.data(), w, h)) {
    std::fprintf(stderr, "view_map: cannot save the picture\n");
    return 1;
  }
  view = nullptr;
  placed.clear();
  models.clear();
  engine->DeleteAll();
  g3d->Close();
  reg->Clear();
  return 0;
}

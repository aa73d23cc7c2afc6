// Looks at one particle system over the level: places it on the ground in
// front of the level's start position, runs it on a fixed 60 Hz clock
// (moving it across the view when it has a speed, as a projectile flies)
// and draws it off-screen with the game's renderer at the given times, side
// by side in one PNG.
//
//   view_particles [--data-dir=DIR] [--mode=WxH] [--speed=S] [--lift=H]
//                  [--distance=D] [--times=t1,t2,...] FILE FACTORY OUT.png
//
// FILE is a VFS path ("/this/model/explosion"), FACTORY a system it
// defines. --speed: units a second across the view (0: stands still);
// --lift: height above the ground; --distance: from the eye; --times:
// seconds after the start.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/builtin_plugins.h"
#include "engine/api/cmdline.h"
#include "engine/api/collide.h"
#include "engine/api/graphics.h"
#include "engine/api/image.h"
#include "engine/api/loader.h"
#include "engine/api/options.h"
#include "engine/api/particles.h"
#include "engine/api/plugin.h"
#include "engine/api/reporter.h"
#include "engine/api/scene.h"
#include "engine/api/vfs.h"
#include "engine/api/view.h"
#include "engine/app/options.h"

namespace {

constexpr const char* kLevel = "/this/level/world";
constexpr csTicks kStepMs = 16;
constexpr float kEyeHeight = 2.0f;  // above the effect
constexpr float kRayReach = 200.0f;
constexpr int kChannels = 4;

template <class T>
csRef<T> Load(iObjectRegistry* reg, iPluginManager* plugins, const char* id) {
  csRef<T> plugin(csLoadPlugin<T>(plugins, id));
  if (plugin) reg->Register(plugin, T::InterfaceName());
  return plugin;
}

float Number(iCommandLineParser* cmdline, const char* name, float fallback) {
  const char* text = cmdline->GetOption(name);
  return text ? std::strtof(text, nullptr) : fallback;
}

std::vector<float> Times(iCommandLineParser* cmdline) {
  const char* text = cmdline->GetOption("times");
  std::vector<float> times;
  std::stringstream list(text ? text : "0.1,0.4,1,2");
  std::string item;
  while (std::getline(list, item, ',')) times.push_back(std::strtof(item.c_str(), nullptr));
  return times;
}

// The ground's height under (x, z), or `fallback` when nothing is there.
float GroundAt(iCollideSystem* collide, float x, float z, float fallback) {
  csSweepHit hit;
  if (collide && collide->CollideRay({x, kRayReach, z}, {x, -kRayReach, z}, {}, hit))
    return hit.point.y;
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> args{argv[0], "--video=offscreen"};
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-')
      args.push_back(argv[i]);
    else
      positional.push_back(argv[i]);
  }
  if (positional.size() != 3) {
    std::fprintf(stderr,
                 "usage: view_particles [--data-dir=DIR] [--mode=WxH] [--speed=S] [--lift=H] "
                 "[--distance=D] [--times=t1,t2,...] FILE FACTORY OUT.png\n");
    return 2;
  }
  // The framework's options (--data-dir, --mode) beside the viewer's own.
  csFrameworkOptions options;
  std::string error;
  if (!csParseFrameworkArguments(static_cast<int>(args.size()), args.data(), options, error)) {
    std::fprintf(stderr, "%s: %s\n", "view_particles", error.c_str());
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
  csRef<iCollideSystem> collide =
      Load<iCollideSystem>(reg, plugins, "crystalspace.collisiondetection.opcode");
  if (!g3d || !g3d->Open()) return 1;

  iRegion* region = engine->CreateRegion("main");
  csIgnoredMapElements entityPart{"entity", "behaviour"};
  if (!loader->LoadMapFile(kLevel, region, &entityPart)) return 1;
  iCameraPosition* start = engine->FindCameraPosition("Camera", region);
  csRef<iParticleFile> file(csLoadParticleFile(reg, positional[0].c_str()));
  iParticleSystemFactory* factory = file ? file->FindFactory(positional[1].c_str()) : nullptr;
  if (!start || !factory) {
    std::fprintf(stderr, "view_particles: no start position or no such particle system\n");
    return 1;
  }

  // The effect stands `distance` ahead of the start; the eye looks at it
  // from the start, a little above.
  const float speed = Number(cmdline, "speed", 0);
  const float lift = Number(cmdline, "lift", 1);
  const float distance = Number(cmdline, "distance", 6);
  const std::vector<float> times = Times(cmdline);
  const float last = times.empty() ? 0 : times.back();
  const csMatrix3 facing = start->GetTransform().GetThis2Other();
  const csVector3 ahead = facing * csVector3(0, 0, -1), side = facing * csVector3(1, 0, 0);
  csVector3 centre = start->GetPosition() + ahead * distance;
  centre.y = GroundAt(collide, centre.x, centre.z, centre.y) + lift;
  const csVector3 from = centre - side * (speed * last * 0.5f);

  csRef<iView> view(csCreateView(engine, g3d));
  start->Load(view->GetCamera());
  csVector3 eye = start->GetPosition();
  eye.y = centre.y + kEyeHeight;
  view->GetCamera()->SetPosition(eye);
  view->GetCamera()->LookAt(centre);

  csRef<iMeshObject> object(factory->NewInstance());
  csRef<iMeshWrapper> mesh(engine->CreateMeshWrapper(object, "effect", start->GetSector(), from));
  iGraphics2D* g2d = g3d->GetDriver2D();
  const int w = g2d->GetWidth(), h = g2d->GetHeight();
  const int count = static_cast<int>(times.size());
  std::vector<uint8_t> sheet(static_cast<size_t>(w) * count * h * kChannels);
  csTicks now = 0;
  for (int shot = 0; shot < count; ++shot) {
    const auto until = static_cast<csTicks>(times[shot] * 1000.0f);
    for (; now <= until; now += kStepMs) {
      mesh->GetMovable()->SetPosition(from + side * (speed * static_cast<float>(now) / 1000.0f));
      mesh->GetMovable()->UpdateMove();
      engine->AdvanceParticles(now);
    }
    g3d->BeginDraw(CSDRAW_3DGRAPHICS | CSDRAW_CLEARSCREEN | CSDRAW_CLEARZBUFFER);
    view->Draw();
    g3d->FinishDraw();
    std::vector<uint8_t> rgba;
    int rw = 0, rh = 0;
    if (!g2d->ReadPixels(rgba, rw, rh) || rw != w || rh != h) return 1;
    for (int y = 0; y < h; ++y)
      std::copy_n(
          &rgba[static_cast<size_t>(y) * w * kChannels], w * kChannels,
          &sheet[(static_cast<size_t>(y) * count * w + static_cast<size_t>(shot) * w) * kChannels]);
    csRef<iParticleSystemState> state = scfQueryInterface<iParticleSystemState>(object);
    std::printf("%s at %.2f s: %zu particles\n", positional[1].c_str(), times[shot],
                state->GetParticleCount());
  }
  if (!images->SavePNG(positional[2].c_str(), sheet.data(), w * count, h)) {
    std::fprintf(stderr, "view_particles: cannot save the picture\n");
    return 1;
  }
  mesh = nullptr;
  view = nullptr;
  engine->DeleteAll();
  g3d->Close();
  reg->Clear();
  return 0;
}

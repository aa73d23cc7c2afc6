// Start-up of the application and the end of every frame.
#include "src/app.h"

#include <string>

#include "engine/api/collide.h"
#include "engine/api/document.h"
#include "engine/api/image.h"
#include "engine/api/reporter.h"
#include "engine/api/user_files.h"
#include "entity/api/persistence.h"
#include "src/behave.h"
#include "src/game_hud.h"
#include "src/kelvox_help.h"
#include "src/key_actions.h"
#include "src/options_screen.h"
#include "src/sounds.h"

namespace {

constexpr const char* kApplicationName = "KELVOX";

// The failure text is handed to ReportError as its format string, so a percent sign in it would be
// taken as a conversion.
struct FactoryRow {
  const char* id;
  const char* failure;
};

// Loaded in this order; the first that fails is reported and ends start-up.
constexpr FactoryRow kFactories[] = {
    {"cel.pcfactory.zonemanager", "Error loading pczonemanager factory!"},
    {"cel.pcfactory.solid", "Error loading pcsolid factory!"},
    {"cel.pcfactory.colldet", "Error loading pccolldet factory!"},
    {"cel.pcfactory.defaultcamera", "Error loading pcdefaultcamera factory!"},
    {"cel.pcfactory.mesh", "Error loading pcmesh factory!"},
    {"cel.pcfactory.linmove", "Error loading pclinmove factory!"},
    {"cel.pcfactory.pccommandinput", "Error loading pccommandinput factory!"},
    {"cel.pcfactory.actormove", "Error loading pcactormove factory!"},
    {"cel.pcfactory.properties", "Error loading pcproperties factory!"},
    {"cel.pcfactory.timer", "Error loading pctimer factory!"},
    {"cel.pcfactory.spawn", "Error loading pcspawn factory!"},
    {"cel.pcfactory.region", "Error loading pcregion factory!"},
    {"cel.pcfactory.tooltip", "Error loading pctooltip factory!"},
    {"cel.pcfactory.billboard", "Error loading pcbillboard factory!"},
};

// The map the game cannot start without; its absence means the data folder
// is the wrong one.
constexpr const char* kMenuMapPath = "/this/level/startmenu";

// The window's icon, the one the desktop file names, at a size window
// managers show well in title bars and task switchers.
constexpr const char* kWindowIconPath = "/this/icons/kelvox_64.png";

// The loading message.
constexpr const char* kLoadingText = "Loading...";
constexpr const char* kLoadingFont = "*large";
constexpr float kLoadingFontSize = 10.0f;

}  // namespace

MainApp::MainApp() {
  SetApplicationName(kApplicationName);
  SetApplicationHelp(KelvoxHelp());
  csSetKeyActions(GameKeyActions());
}

// hud is still null when Application returned before creating it. After a full run Stop has
// already been called once there, so it has to bear a second call.
MainApp::~MainApp() {
  if (hud) hud->Stop();
}

// Loads the plugins first, since the event queue is registered through the same object registry.
// Either failure is reported and ends start-up; the window is opened later, in Application.
bool MainApp::OnInitialize(int, char**) {
  if (!celInitializer::RequestPlugins(
          object_reg, CS_REQUEST_PLUGIN("crystalspace.kernel.vfs", iVFS),
          CS_REQUEST_PLUGIN("crystalspace.graphics3d.opengl", iGraphics3D),
          CS_REQUEST_PLUGIN("crystalspace.engine.3d", iEngine),
          CS_REQUEST_PLUGIN("crystalspace.font.server.default", iFontServer),
          CS_REQUEST_PLUGIN("crystalspace.graphic.image.io.multiplexer", iImageIO),
          CS_REQUEST_PLUGIN("crystalspace.level.loader", iLoader),
          CS_REQUEST_PLUGIN("crystalspace.utilities.reporter", iReporter),
          CS_REQUEST_PLUGIN("crystalspace.utilities.stdrep", iStandardReporterListener),
          CS_REQUEST_PLUGIN("cel.physicallayer", iCelPlLayer),
          CS_REQUEST_PLUGIN("crystalspace.collisiondetection.opcode", iCollideSystem),
          CS_REQUEST_PLUGIN("crystalspace.sndsys.renderer.software", iSndSysRenderer),
          CS_REQUEST_PLUGIN("crystalspace.sndsys.element.loader", iSndSysLoader),
          CS_REQUEST_PLUGIN("crystalspace.documentsystem.xmlread", iDocumentSystem),
          CS_REQUEST_PLUGIN("cel.persistence.xml", iCelPersistence), CS_REQUEST_END)) {
    return ReportError("Can't initialize plugins!");
  }

  csBaseEventHandler::Initialize(object_reg);
  if (!RegisterQueue(object_reg, csEventNameRegistry::GetID(object_reg, "")))
    return ReportError("Can't setup event handler!");
  return true;
}

// Runs the whole program: checks the data, opens the window, sets up the behaviour layers and
// property classes, loads the menu, then stays in Run until the main loop ends. Each step uses
// what the earlier ones fetched or registered, so the order matters. A step that fails returns
// false at once, and the members set so far stay set.
bool MainApp::Application() {
  vfs = csQueryRegistry<iVFS>(object_reg);
  // Needs vfs from the line above and comes before the window opens, so a wrong data folder ends
  // in a message and not in a window that closes again.
  if (!CheckDataSet()) return false;
  if (!csInitializer::OpenApplication(object_reg)) return ReportError("Error opening system!");

  graphics3D = csQueryRegistry<iGraphics3D>(object_reg);
  engine = csQueryRegistry<iEngine>(object_reg);
  loader = csQueryRegistry<iLoader>(object_reg);
  graphics2D = csQueryRegistry<iGraphics2D>(object_reg);
  clock = csQueryRegistry<iVirtualClock>(object_reg);
  physicalLayer = csQueryRegistry<iCelPlLayer>(object_reg);
  // Comes after graphics2D and vfs are fetched, as it uses both. It returns nothing: a missing
  // icon does not stop the game.
  SetWindowIcon();

  behaviourLayer.AttachNew(csPtr<iCelBlLayer>(new BehaviourLayer(physicalLayer)));
  if (!object_reg->Register(behaviourLayer, "iCelBlLayer"))
    return ReportError("Can't register our behaviour layer!");

  vfs->Mount("cel", "$.$/");
  physicalLayer->RegisterBehaviourLayer(behaviourLayer);

  pluginManager = csQueryRegistry<iPluginManager>(object_reg);
  csRef<iCelBlLayer> xmlBehaviourLayer(
      csLoadPlugin<iCelBlLayer>(pluginManager, "cel.behaviourlayer.xml"));
  if (!xmlBehaviourLayer) return ReportError("Can't load XML behaviour layer!");
  // Registered under a tag of its own, so it stands beside the game's behaviour layer, which holds
  // the iCelBlLayer tag.
  object_reg->Register(xmlBehaviourLayer, "blxml");
  physicalLayer->RegisterBehaviourLayer(xmlBehaviourLayer);

  // Runs once both behaviour layers are registered and before the menu map is loaded.
  for (const FactoryRow& factory : kFactories)
    if (!physicalLayer->LoadPropertyClassFactory(factory.id)) return ReportError(factory.failure);

  // Drawn before the sounds and the menu map are loaded, so the player sees it while they load.
  // The main loop is not running yet, so the message puts itself on the screen.
  if (!LoadLoadingMessage()) return ReportError("Error loading 'loading...' message!");
  LoadGameSounds(object_reg, GameSoundSet::Menu);
  if (!LoadMenuA()) return ReportError("Error loading level!");

  hud.AttachNew(csPtr<GameHud>(new GameHud(object_reg, physicalLayer)));
  hud->Start();
  // The scores are read before the HUD is given them, and the HUD is made and started before both.
  scores.Load(object_reg, csUserFilePath(csUserFolder::Data, "scores"));
  hud->ShowScores(scores);
  options.AttachNew(csPtr<OptionsScreen>(new OptionsScreen(object_reg, physicalLayer)));
  // Returns only when the main loop has ended; what follows is shutdown.
  Run();
  hud->Stop();
  // The options screen and the local reference to the XML layer are let go here, while the object
  // registry they were made with is still in use by this object.
  options = nullptr;
  xmlBehaviourLayer = nullptr;
  // A run that started well still returns false if worldLost was set by the time the loop ended.
  return !worldLost;
}

// Looks for one map as the sign of a usable data folder. The two messages tell apart no folder
// found at all (an empty real path) and a folder that was found but lacks the map.
bool MainApp::CheckDataSet() {
  if (vfs->Exists(kMenuMapPath)) return true;
  std::string dir = vfs->GetRealPath("/this");
  if (dir.empty())
    return ReportError(
        "No game data found (looked in ../share/kelvox beside the program, kelvox/ in the XDG "
        "data folders and data/ beside the program); start with --data-dir=DIR naming the "
        "folder that holds level/, model/ and music/");
  return ReportError(
      "'%s' holds no game data (no level/startmenu); start with --data-dir=DIR naming the "
      "folder that holds level/, model/ and music/",
      dir.c_str());
}

// Without a 2D driver, an image reader or the icon file it leaves quietly; a file that is there
// but cannot be used gets a warning.
void MainApp::SetWindowIcon() {
  csRef<iImageIO> imageIO(csQueryRegistry<iImageIO>(object_reg));
  if (!graphics2D || !imageIO || !vfs->Exists(kWindowIconPath)) return;
  csRef<iDataBuffer> bytes(vfs->ReadFile(kWindowIconPath));
  csRef<iImage> icon;
  // icon stays null when the file could not be read, so a failed read and a failed decode end in
  // the same warning.
  if (bytes) icon = imageIO->Load(bytes->GetData(), bytes->GetSize());
  if (!icon) {
    ReportWarning("%s: not an image the game can read, the window has no icon", kWindowIconPath);
    return;
  }
  graphics2D->SetIcon(icon->GetRGBA(), icon->GetWidth(), icon->GetHeight());
}

// Draws one frame by hand, outside the main loop. It returns false when the 2D driver, the font
// server or the font is missing, and the caller then ends start-up.
bool MainApp::LoadLoadingMessage() {
  if (!graphics2D) return false;
  iFontServer* fontServer = graphics2D->GetFontServer();
  if (!fontServer) return false;
  csRef<iFont> font(fontServer->LoadFont(kLoadingFont, kLoadingFontSize));
  if (!font) return false;

  int textWidth = 0, textHeight = 0;
  font->GetDimensions(kLoadingText, textWidth, textHeight);
  int width = graphics2D->GetWidth();
  int height = graphics2D->GetHeight();

  graphics2D->BeginDraw();
  graphics2D->Clear(graphics2D->FindRGB(0, 0, 0, 255));
  int white = graphics2D->FindRGB(255, 255, 255, 255);
  // Half the text size is taken from the middle of the window to centre it: in a window 640 wide,
  // a text 100 wide starts at 320 - 50 = 270.
  graphics2D->Write(font, width / 2 - textWidth / 2, height / 2 - textHeight / 2, white, -1,
                    kLoadingText, 0);
  graphics2D->FinishDraw();
  // Drawing has to be finished before the picture is shown; a null area means the whole window.
  graphics2D->Print(nullptr);
  return true;
}

// Closes the frame's drawing and then shows it, in that order. It uses graphics3D unchecked, so it
// may run only after Application has fetched it.
void MainApp::FinishFrame() {
  graphics3D->FinishDraw();
  graphics3D->Print(nullptr);
}

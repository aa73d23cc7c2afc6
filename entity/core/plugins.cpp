#include <cstdarg>

#include "engine/api/appframework.h"
#include "engine/api/plugin.h"
#include "entity/api/init.h"
#include "entity/api/persistence.h"
#include "entity/core/physical_layer.h"
#include "entity/pc/actormove.h"
#include "entity/pc/billboard.h"
#include "entity/pc/camera.h"
#include "entity/pc/commandinput.h"
#include "entity/pc/linmove.h"
#include "entity/pc/mesh.h"
#include "entity/pc/properties.h"
#include "entity/pc/region.h"
#include "entity/pc/solid.h"
#include "entity/pc/spawn.h"
#include "entity/pc/timer.h"
#include "entity/pc/tooltip.h"
#include "entity/pc/zonemanager.h"

csPtr<iBase> celCreateXmlBehaviourLayer(iObjectRegistry* reg);

namespace {

class celPersistenceXml : public scfImplementation<celPersistenceXml, iCelPersistence> {
 public:
  bool IsAvailable() const override { return false; }
};

template <class PC>
void AddFactory(const char* factoryId, const char* pcName) {
  csPluginCatalogue::Add(factoryId, [pcName](iObjectRegistry* reg) {
    return csPtr<iBase>(new celPcFactory<PC>(reg, pcName));
  });
}

}  // namespace

void celRegisterPlugins() {
  csPluginCatalogue::Add("cel.physicallayer",
                         [](iObjectRegistry*) { return csPtr<iBase>(new celPlLayer); });
  csPluginCatalogue::Add("cel.persistence.xml",
                         [](iObjectRegistry*) { return csPtr<iBase>(new celPersistenceXml); });
  csPluginCatalogue::Add("cel.behaviourlayer.xml", celCreateXmlBehaviourLayer);

  AddFactory<celPcZoneManager>("cel.pcfactory.zonemanager", "pczonemanager");
  AddFactory<celPcSolid>("cel.pcfactory.solid", "pcsolid");
  AddFactory<celPcCollisionDetection>("cel.pcfactory.colldet", "pccolldet");
  AddFactory<celPcDefaultCamera>("cel.pcfactory.defaultcamera", "pcdefaultcamera");
  AddFactory<celPcMesh>("cel.pcfactory.mesh", "pcmesh");
  AddFactory<celPcLinearMovement>("cel.pcfactory.linmove", "pclinearmovement");
  AddFactory<celPcCommandInput>("cel.pcfactory.pccommandinput", "pccommandinput");
  AddFactory<celPcActorMove>("cel.pcfactory.actormove", "pcactormove");
  AddFactory<celPcProperties>("cel.pcfactory.properties", "pcproperties");
  AddFactory<celPcTimer>("cel.pcfactory.timer", "pctimer");
  AddFactory<celPcSpawn>("cel.pcfactory.spawn", "pcspawn");
  AddFactory<celPcRegion>("cel.pcfactory.region", "pcregion");
  AddFactory<celPcTooltip>("cel.pcfactory.tooltip", "pctooltip");
  csPluginCatalogue::Add("cel.pcfactory.billboard", [](iObjectRegistry* reg) {
    return csPtr<iBase>(new celPcBillboardFactory(reg));
  });
}

bool celInitializer::RequestPlugins(iObjectRegistry* reg, ...) {
  celRegisterPlugins();
  va_list args;
  va_start(args, reg);
  bool ok = csInitializer::RequestPluginsV(reg, args);
  va_end(args);
  return ok;
}

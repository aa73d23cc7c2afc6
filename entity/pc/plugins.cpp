/*
 * Fills the plugin catalogue with a creator for each property class. Asking the catalogue for an
 * id runs the creator, which builds a factory on the given registry; that factory's
 * CreatePropertyClass then makes the objects themselves. Nothing is built at registration.
 */
#include "engine/api/plugin.h"
#include "entity/api/init.h"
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

namespace {

template <class PC>
void AddFactory(const char* factoryId, const char* pcName) {
  // The lambda keeps the pointer and not the text, so pcName must outlive the catalogue entry; the
  // string literals passed below do. The factory copies it into its own string.
  csPluginCatalogue::Add(factoryId, [pcName](iObjectRegistry* reg) {
    return csPtr<iBase>(new celPcFactory<PC>(reg, pcName));
  });
}

}  // namespace

void celRegisterPropertyClassPlugins() {
  AddFactory<celPcZoneManager>("cel.pcfactory.zonemanager", "pczonemanager");
  AddFactory<celPcSolid>("cel.pcfactory.solid", "pcsolid");
  AddFactory<celPcCollisionDetection>("cel.pcfactory.colldet", "pccolldet");
  AddFactory<celPcDefaultCamera>("cel.pcfactory.defaultcamera", "pcdefaultcamera");
  AddFactory<celPcMesh>("cel.pcfactory.mesh", "pcmesh");
  // Id and class name are independent strings and need not match.
  AddFactory<celPcLinearMovement>("cel.pcfactory.linmove", "pclinearmovement");
  AddFactory<celPcCommandInput>("cel.pcfactory.pccommandinput", "pccommandinput");
  AddFactory<celPcActorMove>("cel.pcfactory.actormove", "pcactormove");
  AddFactory<celPcProperties>("cel.pcfactory.properties", "pcproperties");
  AddFactory<celPcTimer>("cel.pcfactory.timer", "pctimer");
  AddFactory<celPcSpawn>("cel.pcfactory.spawn", "pcspawn");
  AddFactory<celPcRegion>("cel.pcfactory.region", "pcregion");
  AddFactory<celPcTooltip>("cel.pcfactory.tooltip", "pctooltip");
  // This factory takes only the registry, so it cannot go through AddFactory.
  csPluginCatalogue::Add("cel.pcfactory.billboard", [](iObjectRegistry* reg) {
    return csPtr<iBase>(new celPcBillboardFactory(reg));
  });
}

/*
 * Registers two plug-ins by name, each with a function that makes a new object per call: the
 * physical layer, and a persistence component that reports itself unavailable.
 */
#include "engine/api/plugin.h"
#include "entity/api/init.h"
#include "entity/api/persistence.h"
#include "entity/core/physical_layer.h"

namespace {

class celPersistenceXml : public scfImplementation<celPersistenceXml, iCelPersistence> {
 public:
  bool IsAvailable() const override { return false; }
};

}  // namespace

void celRegisterPhysicalLayerPlugins() {
  csPluginCatalogue::Add("cel.physicallayer",
                         [](iObjectRegistry*) { return csPtr<iBase>(new celPlLayer); });
  csPluginCatalogue::Add("cel.persistence.xml",
                         [](iObjectRegistry*) { return csPtr<iBase>(new celPersistenceXml); });
}

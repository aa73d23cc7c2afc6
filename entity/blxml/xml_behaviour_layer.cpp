#include "engine/api/plugin.h"
#include "entity/api/behaviour.h"
#include "entity/api/pl.h"

namespace {

// The behaviour layer of map scripts; behaviours come from the maps that
// define them.
class celXmlBehaviourLayer : public scfImplementation<celXmlBehaviourLayer, iCelBlLayer> {
 public:
  const char* GetName() const override { return "blxml"; }
  iCelBehaviour* CreateBehaviour(iCelEntity*, const char*) override { return nullptr; }
};

}  // namespace

csPtr<iBase> celCreateXmlBehaviourLayer(iObjectRegistry*) {
  return csPtr<iBase>(new celXmlBehaviourLayer);
}

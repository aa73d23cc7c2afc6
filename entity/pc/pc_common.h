// The shared part of every property class and its factory.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/api/objreg.h"
#include "entity/api/pl.h"

// Base of a property class implementing `Interfaces...` (each of which
// extends iCelPropertyClass). Holds the entity (not owned: the entity owns
// its property classes) and the physical layer.
template <class Class, class... Interfaces>
class celPcCommon : public scfImplementation<Class, Interfaces...> {
 public:
  explicit celPcCommon(iObjectRegistry* reg)
      : object_reg(reg), pl(csQueryRegistry<iCelPlLayer>(reg).Release()) {
    if (pl) pl->DecRef();  // the layer owns us indirectly; keep a plain pointer
  }
  iCelEntity* GetEntity() override { return entity; }
  void SetEntity(iCelEntity* e) override { entity = e; }
  void Detach() override {}
  void DumpState(nlohmann::json&) override {}
  bool SetPropertyValue(const char*, const celData&) override { return false; }

 protected:
  // Sends `msg` to the entity's behaviour with this property class as sender.
  bool SendToBehaviour(const char* msg, iCelParameterBlock* params = nullptr) {
    return celSendMessage(pl, entity, msg, this, params);
  }

  iObjectRegistry* object_reg;
  iCelPlLayer* pl;
  iCelEntity* entity = nullptr;
};

// A factory for property class `PC`, named `name` ("pctimer").
template <class PC>
class celPcFactory : public scfImplementation<celPcFactory<PC>, iCelPropertyClassFactory> {
 public:
  celPcFactory(iObjectRegistry* reg, const char* name) : object_reg(reg), name(name) {}
  const char* GetName() const override { return name.c_str(); }
  csPtr<iCelPropertyClass> CreatePropertyClass() override {
    return csPtr<iCelPropertyClass>(new PC(object_reg));
  }

 private:
  iObjectRegistry* object_reg;
  std::string name;
};

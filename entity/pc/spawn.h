// "pcspawn": makes entities of its types on a timer by the virtual clock.
// Each new entity gets exactly the type's name; right after its creation
// the type's message (if any) goes to the new entity and
// "pcspawn_newentity" goes to the spawner's own behaviour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/clock.h"
#include "entity/api/pc/spawn.h"
#include "entity/pc/pc_common.h"

class celPcSpawn : public celPcCommon<celPcSpawn, iPcSpawn, iCelTimerListener> {
 public:
  explicit celPcSpawn(iObjectRegistry* reg);
  ~celPcSpawn() override { Detach(); }

  const char* GetName() const override { return "pcspawn"; }
  void AddEntityType(float chance, const char* name, iCelBlLayer* bl, const char* behaviour,
                     const char* msgId, iCelParameterBlock* params, ...) override;
  void ClearEntityList() override { types.clear(); }
  void SetTiming(bool repeat, bool random, csTicks minDelay, csTicks maxDelay) override;
  void ResetTiming() override;
  void SetEnabled(bool e) override;
  bool IsEnabled() const override { return enabled; }
  void InhibitCount(int number) override { inhibit = number; }
  int GetSpawnedCount() const override { return spawned; }
  void Detach() override;
  // "spawn": types, count, limit and the time to the next entity.
  void DumpState(nlohmann::json& entity) override;

  void TickEveryFrame() override;

 private:
  struct EntityType {
    float chance = 0;
    std::string name;
    csWeakRef<iCelBlLayer> behaviourLayer;
    std::string behaviour;
    std::string message;  // empty: none
    csRef<iCelParameterBlock> params;
    std::vector<std::string> propertyClasses;
  };

  void Listen(bool on);
  // The next delay, drawn between the minimum and the maximum.
  csTicks DrawDelay();
  const EntityType* PickType();
  void SpawnOne();
  bool Inhibited() const { return inhibit >= 0 && spawned >= inhibit; }
  // The spawner's own generator: never the C library's rand(), whose
  // sequence belongs to the game.
  uint32_t NextRandom();

  csRef<iVirtualClock> clock;
  std::vector<EntityType> types;
  bool enabled = true;
  bool repeat = false;
  bool random = false;
  csTicks minDelay = 0, maxDelay = 0;
  bool timed = false;
  csTicks remaining = 0;
  size_t nextType = 0;
  int spawned = 0;
  int inhibit = -1;  // below zero: no limit
  bool listening = false;
  uint64_t rng = 0x9E3779B97F4A7C15ull;
};

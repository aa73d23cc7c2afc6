/*
 * Counts down a delay in virtual clock ticks and tries to make one entity when it runs out.
 * SetTiming or ResetTiming starts the countdown, Listen adds or removes the frame callback, and
 * TickEveryFrame hands over to SpawnOne, which asks PickType what to build. Nothing is made before
 * a timing is set, while disabled, or once the limit is reached.
 */
#include "entity/pc/spawn.h"

#include <algorithm>
#include <cstdarg>
#include <nlohmann/json.hpp>

celPcSpawn::celPcSpawn(iObjectRegistry* reg)
    : celPcCommon(reg), clock(csQueryRegistry<iVirtualClock>(reg)) {}

// The variadic tail lists property class names and must end with a null const char*, which stops
// the loop. A negative or NaN chance is stored as 0.
void celPcSpawn::AddEntityType(float chance, const char* name, iCelBlLayer* bl,
                               const char* behaviour, const char* msgId, iCelParameterBlock* params,
                               ...) {
  EntityType type;
  type.chance = chance > 0 ? chance : 0;
  type.name = name ? name : "";
  type.behaviourLayer = bl;
  type.behaviour = behaviour ? behaviour : "";
  type.message = msgId ? msgId : "";
  type.params = params;
  va_list args;
  va_start(args, params);
  while (const char* pc = va_arg(args, const char*)) type.propertyClasses.emplace_back(pc);
  va_end(args);
  types.push_back(std::move(type));
}

void celPcSpawn::SetTiming(bool rep, bool rnd, csTicks minD, csTicks maxD) {
  repeat = rep;
  random = rnd;
  minDelay = std::min(minD, maxD);
  maxDelay = std::max(minD, maxD);
  ResetTiming();
}

void celPcSpawn::ResetTiming() {
  timed = true;
  remaining = DrawDelay();
  Listen(enabled);
}

// Disabling leaves `remaining` untouched, so the countdown goes on from the same point when
// enabled again.
void celPcSpawn::SetEnabled(bool e) {
  enabled = e;
  Listen(enabled && timed);
}

void celPcSpawn::Detach() { Listen(false); }

void celPcSpawn::Listen(bool on) {
  if (!pl || on == listening) return;
  if (on)
    pl->CallbackEveryFrame(this, CEL_EVENT_PRE);
  else
    pl->RemoveCallbackEveryFrame(this, CEL_EVENT_PRE);
  listening = on;
}

uint32_t celPcSpawn::NextRandom() {
  // splitmix64: small, fast and the same on every platform.
  uint64_t z = (rng += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// Both ends are included: 100 and 300 give 201 possible values, 100 to 300.
csTicks celPcSpawn::DrawDelay() {
  if (maxDelay <= minDelay) return minDelay;
  return minDelay + NextRandom() % (maxDelay - minDelay + 1);
}

const celPcSpawn::EntityType* celPcSpawn::PickType() {
  if (types.empty()) return nullptr;
  if (!random) return &types[nextType++ % types.size()];
  float total = 0;
  for (const EntityType& t : types) total += t.chance;
  if (!(total > 0)) return &types.front();
  float draw = total * (static_cast<float>(NextRandom()) / 4294967296.0f);
  for (const EntityType& t : types) {
    if (draw < t.chance) return &t;
    draw -= t.chance;
  }
  return &types.back();
}

void celPcSpawn::TickEveryFrame() {
  if (!enabled || !timed || !clock || Inhibited()) return;
  csTicks elapsed = clock->GetElapsedTicks();
  if (elapsed < remaining) {
    remaining -= elapsed;
    return;
  }
  // At most one entity a frame, however long the frame was.
  if (repeat)
    remaining = DrawDelay();
  else
    timed = false;
  // Handlers of the messages sent while spawning may release the spawner; this reference holds it
  // until the tick ends.
  csRef<iCelPropertyClass> keepAlive(this);
  SpawnOne();
}

void celPcSpawn::SpawnOne() {
  const EntityType* type = PickType();
  if (!type || !pl) return;
  // Made as CreateEntity makes one: property classes first, then the
  // behaviour, which may look at them.
  csRef<iCelEntity> made(
      pl->CreateEntity(type->name.c_str(), nullptr, nullptr, static_cast<const char*>(nullptr)));
  if (!made) return;
  for (const std::string& pcName : type->propertyClasses) {
    if (!pl->CreatePropertyClass(made, pcName.c_str())) {
      pl->RemoveEntity(made);
      return;
    }
  }
  iCelBlLayer* bl = type->behaviourLayer;
  if (bl && !type->behaviour.empty() && !bl->CreateBehaviour(made, type->behaviour.c_str())) {
    pl->RemoveEntity(made);
    return;
  }
  // Counted only once the entity is complete, and before the messages, so their handlers see the
  // new count.
  ++spawned;
  if (!type->message.empty()) celSendMessage(pl, made, type->message.c_str(), this, type->params);
  SendToBehaviour("pcspawn_newentity");
}

void celPcSpawn::DumpState(nlohmann::json& out) {
  nlohmann::json& j = out["spawn"];
  j["spawned"] = spawned;
  j["limit"] = inhibit;
  j["enabled"] = enabled;
  j["next_ms"] = timed && !Inhibited() ? nlohmann::json(remaining) : nlohmann::json(nullptr);
}

// The state dump of scripts: each layer adds its own section to the JSON.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/api/ref.h"

struct iStateDumper : public virtual iBase {
  SCF_INTERFACE(iStateDumper, 1, 0, 0)
  // Adds this dumper's keys to the document ("entities", "sounds", ...).
  virtual void DumpState(nlohmann::json& root) = 0;
};

// Collects the dumpers; the framework registers one under this interface.
struct iStateDumpRegistry : public virtual iBase {
  SCF_INTERFACE(iStateDumpRegistry, 1, 0, 0)
  virtual void AddDumper(iStateDumper* dumper) = 0;
  virtual void RemoveDumper(iStateDumper* dumper) = 0;
  virtual void DumpAll(nlohmann::json& root) = 0;
};

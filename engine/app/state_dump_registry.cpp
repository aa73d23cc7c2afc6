/*
 * Keeps a list of state dumpers and has each write into the same JSON root, in the order added.
 */
#include <algorithm>
#include <vector>

#include "engine/api/dump.h"

namespace {

class StateDumpRegistry : public scfImplementation<StateDumpRegistry, iStateDumpRegistry> {
 public:
  void AddDumper(iStateDumper* dumper) override { dumpers.push_back(dumper); }
  void RemoveDumper(iStateDumper* dumper) override { std::erase(dumpers, dumper); }
  void DumpAll(nlohmann::json& root) override {
    // Adding or removing a dumper from inside DumpState would invalidate this loop's iterators.
    for (iStateDumper* d : dumpers) d->DumpState(root);
  }

 private:
  std::vector<iStateDumper*> dumpers;  // not owned: dumpers remove themselves
};

}  // namespace

csPtr<iStateDumpRegistry> csCreateStateDumpRegistry() {
  return csPtr<iStateDumpRegistry>(new StateDumpRegistry);
}

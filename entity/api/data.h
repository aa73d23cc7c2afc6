// Values carried by messages: celData and parameter blocks.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/api/ref.h"

using csStringID = unsigned;
constexpr csStringID csInvalidStringID = ~0u;

enum celDataType { CEL_DATA_NONE, CEL_DATA_BOOL, CEL_DATA_LONG, CEL_DATA_FLOAT, CEL_DATA_STRING };

// A message's return value or one parameter.
struct celData {
  // Says which value field counts. The others hold their defaults, since each Set clears the whole
  // object first.
  celDataType type = CEL_DATA_NONE;
  bool boolValue = false;
  long longValue = 0;
  float floatValue = 0;
  std::string stringValue;

  void Clear() { *this = celData(); }
  void Set(bool v) { Clear(), type = CEL_DATA_BOOL, boolValue = v; }
  void Set(long v) { Clear(), type = CEL_DATA_LONG, longValue = v; }
  void Set(float v) { Clear(), type = CEL_DATA_FLOAT, floatValue = v; }
  // A null pointer becomes an empty string, still typed CEL_DATA_STRING and so distinct from no
  // value.
  void Set(const char* v) { Clear(), type = CEL_DATA_STRING, stringValue = v ? v : ""; }
};

struct iCelParameterBlock : public virtual iBase {
  SCF_INTERFACE(iCelParameterBlock, 1, 0, 0)
  virtual size_t GetParameterCount() const = 0;
  // The parameter with that id, or null.
  virtual const celData* GetParameter(csStringID id) const = 0;
  virtual const celData* GetParameterByIndex(size_t index, csStringID& id) const = 0;
};

// A parameter block filled by its maker.
class celGenericParameterBlock
    : public scfImplementation<celGenericParameterBlock, iCelParameterBlock> {
 public:
  // Keeps one entry per id: a known id gets its new value in place, a new id goes to the end.
  // Setting ids 5, 7, 5 leaves two entries, with 5 still at index 0.
  void Set(csStringID id, celData value) {
    for (auto& p : params)
      if (p.first == id) {
        p.second = std::move(value);
        return;
      }
    params.emplace_back(id, std::move(value));
  }
  size_t GetParameterCount() const override { return params.size(); }
  // The result points into `params`: adding a new id later may move the entries and leave it
  // dangling.
  const celData* GetParameter(csStringID id) const override {
    for (auto& p : params)
      if (p.first == id) return &p.second;
    return nullptr;
  }
  const celData* GetParameterByIndex(size_t index, csStringID& id) const override {
    // Past the end `id` keeps the caller's value, so test the result before using it.
    if (index >= params.size()) return nullptr;
    id = params[index].first;
    return &params[index].second;
  }

 private:
  std::vector<std::pair<csStringID, celData>> params;
};

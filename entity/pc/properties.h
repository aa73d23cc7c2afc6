// "pcproperties": named values of an entity, by name and by index.
#pragma once

#include <string>
#include <vector>

#include "entity/api/pc/properties.h"
#include "entity/pc/pc_common.h"

// Stores named, typed values for an entity in one vector, where a value's index is its position.
// Callers usually turn a name into an index first and then read by it; the index holds until an
// entry is cleared.
class celPcProperties : public celPcCommon<celPcProperties, iPcProperties> {
 public:
  explicit celPcProperties(iObjectRegistry* reg) : celPcCommon(reg) {}

  const char* GetName() const override { return "pcproperties"; }
  // The argument's type picks the overload and the stored type. A plain int fits long, float and
  // bool equally well and does not compile, so write 5L or cast.
  void SetProperty(const char* name, long value) override;
  void SetProperty(const char* name, float value) override;
  void SetProperty(const char* name, bool value) override;
  void SetProperty(const char* name, const char* value) override;
  size_t GetPropertyIndex(const char* name) override;
  size_t GetPropertyCount() const override { return properties.size(); }
  const char* GetPropertyName(size_t index) override;
  celDataType GetPropertyType(size_t index) override;
  long GetPropertyLong(size_t index) override;
  float GetPropertyFloat(size_t index) override;
  bool GetPropertyBool(size_t index) override;
  const char* GetPropertyString(size_t index) override;
  void ClearProperty(size_t index) override;
  void Clear() override { properties.clear(); }

  void DumpState(nlohmann::json& entity) override;
  bool SetPropertyValue(const char* name, const celData& value) override;

 private:
  celData& Slot(const char* name);
  // The bounds check shared by the value getters; null means no such index.
  const celData* At(size_t index) const {
    return index < properties.size() ? &properties[index].value : nullptr;
  }

  struct Property {
    std::string name;
    celData value;
  };
  // In order of first setting; overwriting a value keeps its place.
  std::vector<Property> properties;
};

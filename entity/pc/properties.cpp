/*
 * Keeps an entity's named values in a vector searched from the front. Setters find or append their
 * entry through Slot, while readers take an index, go through At and convert where the stored type
 * allows it. A bad index gives a neutral default instead of an error.
 */
#include "entity/pc/properties.h"

#include <cstring>

// The reference is good only until the list next grows or shrinks, so assign through it at once.
celData& celPcProperties::Slot(const char* name) {
  size_t index = GetPropertyIndex(name);
  if (index != csArrayItemNotFound) return properties[index].value;
  properties.push_back({name ? name : "", celData()});
  return properties.back().value;
}

void celPcProperties::SetProperty(const char* name, long value) { Slot(name).Set(value); }
void celPcProperties::SetProperty(const char* name, float value) { Slot(name).Set(value); }
void celPcProperties::SetProperty(const char* name, bool value) { Slot(name).Set(value); }
void celPcProperties::SetProperty(const char* name, const char* value) { Slot(name).Set(value); }

size_t celPcProperties::GetPropertyIndex(const char* name) {
  // Comparing a std::string with a null pointer is undefined, hence the early exit.
  if (!name) return csArrayItemNotFound;
  for (size_t i = 0; i < properties.size(); ++i)
    if (properties[i].name == name) return i;
  return csArrayItemNotFound;
}

const char* celPcProperties::GetPropertyName(size_t index) {
  return index < properties.size() ? properties[index].name.c_str() : nullptr;
}

celDataType celPcProperties::GetPropertyType(size_t index) {
  const celData* d = At(index);
  return d ? d->type : CEL_DATA_NONE;
}

// Floats lose their fraction towards zero: 2.9 gives 2 and -2.9 gives -2. Strings are not parsed
// and give 0.
long celPcProperties::GetPropertyLong(size_t index) {
  const celData* d = At(index);
  if (!d) return 0;
  if (d->type == CEL_DATA_LONG) return d->longValue;
  if (d->type == CEL_DATA_FLOAT) return static_cast<long>(d->floatValue);
  if (d->type == CEL_DATA_BOOL) return d->boolValue ? 1 : 0;
  return 0;
}

float celPcProperties::GetPropertyFloat(size_t index) {
  const celData* d = At(index);
  if (!d) return 0;
  if (d->type == CEL_DATA_FLOAT) return d->floatValue;
  if (d->type == CEL_DATA_LONG) return static_cast<float>(d->longValue);
  return 0;
}

bool celPcProperties::GetPropertyBool(size_t index) {
  const celData* d = At(index);
  if (!d) return false;
  if (d->type == CEL_DATA_BOOL) return d->boolValue;
  // Other types go through the long conversion, so a float of 0.5 truncates to 0 and reads as
  // false.
  return GetPropertyLong(index) != 0;
}

// The pointer refers to the stored text, so changing or removing the property can invalidate it.
const char* celPcProperties::GetPropertyString(size_t index) {
  const celData* d = At(index);
  return d && d->type == CEL_DATA_STRING ? d->stringValue.c_str() : "";
}

void celPcProperties::ClearProperty(size_t index) {
  // Later entries move down by one: after clearing index 1 of three, the old index 2 is 1. Look
  // indices up again afterwards.
  if (index < properties.size()) properties.erase(properties.begin() + index);
}

void celPcProperties::DumpState(nlohmann::json& entity) {
  nlohmann::json& out = entity["properties"];
  // Makes an entity without properties dump as {} and not as null.
  out = nlohmann::json::object();
  for (const Property& p : properties) {
    switch (p.value.type) {
      case CEL_DATA_LONG:
        out[p.name] = p.value.longValue;
        break;
      case CEL_DATA_FLOAT:
        out[p.name] = p.value.floatValue;
        break;
      case CEL_DATA_BOOL:
        out[p.name] = p.value.boolValue;
        break;
      case CEL_DATA_STRING:
        out[p.name] = p.value.stringValue;
        break;
      default:
        out[p.name] = nullptr;
        break;
    }
  }
}

bool celPcProperties::SetPropertyValue(const char* name, const celData& value) {
  // Refused before Slot runs, so an untyped value does not leave an empty entry behind.
  if (value.type == CEL_DATA_NONE) return false;
  Slot(name) = value;
  return true;
}

#pragma once

#include "entity/api/propclass.h"

constexpr size_t csArrayItemNotFound = static_cast<size_t>(-1);

// "pcproperties": named values on an entity.
struct iPcProperties : public virtual iCelPropertyClass {
  SCF_INTERFACE_EXTENDS(iPcProperties, iCelPropertyClass, 0, 0, 1)
  virtual void SetProperty(const char* name, long value) = 0;
  virtual void SetProperty(const char* name, float value) = 0;
  virtual void SetProperty(const char* name, bool value) = 0;
  virtual void SetProperty(const char* name, const char* value) = 0;
  // The index of the property, or csArrayItemNotFound.
  virtual size_t GetPropertyIndex(const char* name) = 0;
  virtual size_t GetPropertyCount() const = 0;
  virtual const char* GetPropertyName(size_t index) = 0;
  virtual celDataType GetPropertyType(size_t index) = 0;
  // The value at `index` as that type; 0 (or "") for a bad index. Numbers
  // convert between long and float.
  virtual long GetPropertyLong(size_t index) = 0;
  virtual float GetPropertyFloat(size_t index) = 0;
  virtual bool GetPropertyBool(size_t index) = 0;
  virtual const char* GetPropertyString(size_t index) = 0;
  virtual void ClearProperty(size_t index) = 0;
  virtual void Clear() = 0;
};

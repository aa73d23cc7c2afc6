// The XML document system the data formats are read with.
#pragma once

#include <string>

#include "engine/api/ref.h"

struct iDocumentSystem : public virtual iBase {
  SCF_INTERFACE(iDocumentSystem, 1, 0, 0)
  // Checks that `text` is well-formed XML; otherwise describes the first
  // problem with its line number.
  virtual bool CheckXML(const char* text, size_t size, std::string& error) = 0;
};

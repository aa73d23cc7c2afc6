// Saving and loading entity state. The game keeps no saves; the plug-in is
// requested at start-up and answers that nothing can be stored.
#pragma once

#include "engine/api/ref.h"

struct iCelPersistence : public virtual iBase {
  SCF_INTERFACE(iCelPersistence, 0, 0, 2)
  virtual bool IsAvailable() const = 0;
};

// The ConduitView library's module table.
#pragma once

#include "ControlKit/Registration.h"

class CConduitViewApp : public CVxControlModule {
 public:
  CConduitViewApp();
};

extern const CConduitViewApp theApp;

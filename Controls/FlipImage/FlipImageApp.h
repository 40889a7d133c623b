// The FlipImage library's module table.
#pragma once

#include "ControlKit/Registration.h"

class CFlipImageApp : public CVxControlModule {
 public:
  CFlipImageApp();
};

extern const CFlipImageApp theApp;

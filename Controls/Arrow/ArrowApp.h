// The Arrow library's module table.
#pragma once

#include "ControlKit/Registration.h"

class CArrowApp : public CVxControlModule {
 public:
  CArrowApp();
};

extern const CArrowApp theApp;

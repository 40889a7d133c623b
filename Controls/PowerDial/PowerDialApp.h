// The PowerDial library's module table.
#pragma once

#include "ControlKit/Registration.h"

class CPowerDialApp : public CVxControlModule {
 public:
  CPowerDialApp();
};

extern const CPowerDialApp theApp;

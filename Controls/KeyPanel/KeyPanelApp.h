// The KeyPanel library's module table.
#pragma once

#include "ControlKit/Registration.h"

class CKeyPanelApp : public CVxControlModule {
 public:
  CKeyPanelApp();
};

extern const CKeyPanelApp theApp;

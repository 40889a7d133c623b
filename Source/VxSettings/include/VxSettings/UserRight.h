// The administrator test of the operator screens.
#pragma once

#include "VxPlatform/WinTypes.h"

class CVxDB;

class CUserRight {
 public:
  CUserRight() = default;
  virtual ~CUserRight() = default;

  // TRUE when operator nUserID exists in t_user and is the administrator: id 1, or
  // the name "admin" in any case.
  BOOL IsAdministrator(CVxDB* pDB, int nUserID);
};

// A control's stored stream as bytes, for golden-stream tests.
#pragma once

#include <gtest/gtest.h>

#include "ControlKit/VxControl.h"

inline std::vector<BYTE> SavedBytes(const CVxControl& c) {
  CArchive ar;
  EXPECT_TRUE(c.SaveStream(ar));
  return ar.Detach();
}

// Name-based persistence: a control's properties by stored name, as a container keeps
// them in text form. Names match exactly.
#pragma once

#include <map>
#include <string>

#include "ControlKit/VxControl.h"

struct CVxPropertyBag {
  // Fonts are kept as text holding the font object's record.
  std::map<std::string, CVxValue> values;
};

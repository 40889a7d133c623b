// The design values of the placed display controls of the status and curve pages:
// the table they come from, and the stored streams (a licence-key length of 0, then
// the control's own stream) that the pages load through each control's loader.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ControlKit/VxControl.h"
#include "ControlKit/VxFont.h"

namespace WtxPemtic {

struct DesignValue {
  const char* property;
  CVxValue value;
};
struct DesignFont {
  const char* property;
  tagVxFont font;
};
struct DesignRecord {
  int id;
  const char* clsid;
  int cx, cy;  // dialog units; the stored extent
  std::vector<DesignValue> values;
  std::vector<DesignFont> fonts = {};  // set through the control's font properties
};

// Every placed control with stored values, status page first.
const std::vector<DesignRecord>& DesignTable();
// The stored stream of control `id`; null when it has none.
const std::vector<BYTE>* StoredDesign(int id);
// The size a stored extent is made for (fixed units, so the stream does not follow
// the machine's fonts).
QSize DesignSize(int cx, int cy);

// The control's values from its stored stream; false (the control keeps its
// defaults, and a level-400 line is written) when the control refuses it.
bool LoadDesign(CVxControl& control, int id);
// What a control saves, in the stored form.
std::vector<BYTE> SaveDesign(const CVxControl& control);

}  // namespace WtxPemtic

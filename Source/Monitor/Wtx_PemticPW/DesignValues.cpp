#include "DesignValues.h"

#include <cstring>

#include "Controls.h"
#include "PlugDlg.h"
#include "VxAPI.h"
#include "VxPlatform/Archive.h"

namespace WtxPemtic {

namespace {
CVxValue L(int32_t v) { return CVxValue::Long(v); }
CVxValue S(short v) { return CVxValue::Short(v); }
CVxValue C(int r, int g, int b) { return CVxValue::Color(RGB(r, g, b)); }
CVxValue T(const char* s) { return CVxValue::Text(s); }
// A stored font: `size` in 1/10000 pt.
tagVxFont F(const char* name, int32_t size, int16_t weight) {
  tagVxFont f = tagVxFont::Make(name, 0, weight);
  f.size = size;
  return f;
}
const tagVxFont kBoxFont = F("Tahoma", 90000, 700);

std::vector<DesignValue> Box(const char* text, int x, int y) {
  return {{"BkColor", C(214, 223, 247)}, {"FirstTextColor", C(0, 0, 0)}, {"SecondTextColor", C(0, 0, 0)},
          {"FirstText", T(text)},        {"FirstTextX", L(x)},           {"FirstTextY", L(y)},
          {"SecondText", T("")},         {"SecondTextX", L(1)},          {"SecondTextY", L(1)}};
}
std::vector<DesignValue> Legend(const char* text, COLORREF colour) {
  return {{"LegendText", T(text)},        {"LegendTextEx", T("LegendEx")}, {"BkColor", C(255, 255, 255)},
          {"TextColor", C(0, 0, 0)},      {"LegendColor", CVxValue::Color(colour)}, {"Alignment", L(0)}};
}
}  // namespace

const std::vector<DesignRecord>& DesignTable() {
  static const std::vector<DesignRecord> table = [] {
    std::vector<DesignRecord> t = {
        {1053, CLSID_UPSGENERIC, 50, 14, Box("AC LINE", 18, 6),
         {{"FirstTextFont", kBoxFont}, {"SecondTextFont", F("MS Sans Serif", 119900, 700)}}},
        {1057, CLSID_UPSGENERIC, 42, 16, Box("BYPASS", 14, 7), {{"FirstTextFont", kBoxFont}}},
        {1054, CLSID_UPSGENERIC, 42, 22, Box("UPS", 24, 12), {{"FirstTextFont", kBoxFont}}},
        {1055, CLSID_UPSGENERIC, 50, 14,
         {{"BkColor", C(214, 223, 247)}, {"FirstText", T("Load")}, {"FirstTextX", L(5)}, {"FirstTextY", L(5)},
          {"FirstTextColor", C(0, 0, 0)}, {"SecondText", T("?%")}, {"SecondTextX", L(48)}, {"SecondTextY", L(5)},
          {"SecondTextColor", C(239, 26, 26)}},
         {{"FirstTextFont", kBoxFont}, {"SecondTextFont", kBoxFont}}},
        {1062, CLSID_UPSBATTERY, 42, 33,
         {{"PoleWidth", S(16)}, {"PoleHeight", S(14)}, {"FirstText", T("Battery")}, {"FirstTextX", L(17)},
          {"FirstTextY", L(15)}, {"FirstTextColor", C(0, 0, 0)}, {"SecondText", T("?%")}, {"SecondTextX", L(26)},
          {"SecondTextY", L(38)}, {"SecondTextColor", C(239, 26, 26)}, {"BkColor", C(214, 223, 247)}},
         {{"FirstTextFont", F("Tahoma", 90100, 700)}, {"SecondTextFont", F("Tahoma", 90100, 700)}}},
        {1058, CLSID_LEFTTOPPIPE, 74, 52, {{"PipeDiameter", L(12)}, {"FlowType", L(1)}}},
        {1059, CLSID_RIGHTTOPPIPE, 74, 52, {}},
        {1060, CLSID_VERPIPE, 8, 31, {{"PipeDiameter", L(12)}, {"FlowType", L(1)}}},
        {1063, CLSID_FLIPIMAGE, 17, 15, {{"Bitmap", L(3)}}},
        {1075, CLSID_FLIPIMAGE, 9, 9, {{"Bitmap", L(6)}}},
        {1076, CLSID_FLIPIMAGE, 9, 9, {{"Bitmap", L(4)}}},
        {1077, CLSID_FLIPIMAGE, 9, 9, {{"Bitmap", L(5)}}},
    };
    for (int id : {1082, 1084, 1085, 1088, 1089, 1086, 1094, 1096, 1097, 1092, 1095, 1083, 1099, 1098, 1090, 1091,
                   1104, 1087})
      t.push_back({id, CLSID_FLIPIMAGE, 9, 9, {{"Bitmap", L(6)}}});
    // The arrow frames of the property lists, in their stored order (the offsets are
    // stored as ArrowTopOffset and ArrowBottomOffset).
    const struct {
      int id, cx, cy;
      short style;
      int32_t height, base, tip, offset;
    } arrows[4] = {{1064, 104, 58, 3, 20, 20, 10, 0},
                   {1065, 104, 58, 3, 20, 20, -10, 0},
                   {1067, 125, 48, 0, 40, 20, 18, 8},
                   {1066, 125, 48, 2, 38, 21, -37, -10}};
    for (const auto& a : arrows)
      t.push_back({a.id, CLSID_ARROW, a.cx, a.cy,
                   {{"ArrowStyle", S(a.style)}, {"ArrowHeight", L(a.height)}, {"ArrowBottomLength", L(a.base)},
                    {"TopOffset", L(a.tip)}, {"BottomOffset", L(a.offset)}}});
    const std::pair<const char*, COLORREF> legends[9] = {
        {"In vol 1", RGB(0, 0, 255)},    {"In vol 2", RGB(255, 0, 0)},    {"In vol 3", RGB(0, 255, 128)},
        {"By cur 1", RGB(0, 255, 255)},  {"By cur 2", RGB(255, 0, 255)},  {"By cur 3", RGB(203, 52, 135)},
        {"Bat cap", RGB(209, 197, 243)}, {"Bat vol", RGB(233, 224, 63)},  {"Out load", RGB(16, 10, 101)}};
    for (int i = 0; i < 9; ++i) t.push_back({1039 + i, CLSID_KEYPANEL, 71, 8, Legend(legends[i].first, legends[i].second),
                  {{"LegendFont", F("Tahoma", 82400, 400)}}});
    return t;
  }();
  return table;
}

QSize DesignSize(int cx, int cy) { return QSize((cx * 7 + 2) / 4, (cy * 15 + 4) / 8); }

std::vector<BYTE> SaveDesign(const CVxControl& control) {
  CArchive ar;
  const uint32_t key = 0;
  ar.Write(&key, sizeof key);
  control.SaveStream(ar);
  return ar.Detach();
}

bool LoadDesign(CVxControl& control, int id) {
  const std::vector<BYTE>* bytes = StoredDesign(id);
  if (!bytes) return true;
  bool ok = false;
  uint32_t key = 0;
  if (bytes->size() >= sizeof key) {
    std::memcpy(&key, bytes->data(), sizeof key);
    if (key <= bytes->size() - sizeof key) {
      CArchive ar(bytes->data() + sizeof key + key, bytes->size() - sizeof key - key);
      ok = control.LoadStream(ar);
    }
  }
  if (!ok) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("control %d refused its stored design\n", id);
  }
  return ok;
}

}  // namespace WtxPemtic

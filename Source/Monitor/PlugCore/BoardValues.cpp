#include "PlugCore/BoardValues.h"

#include <cstdio>

#include "VxGUI/HtmlText.h"
#include "VxTranslate/VxTranslate.h"

namespace plugcore {

namespace {

constexpr UINT kAnalogFirst = 3969, kAnalogLast = 3976;
constexpr UINT kSwitchFirst = 36736, kSwitchLast = 36751;
constexpr UINT kLinkState = 36767;

std::string Tr(const char* text) { return vxgui::HtmlEscape(GetTranslateText(text)); }

std::string Cell(bool red, const std::string& label, const std::string& text) {
  return std::string("<td><font color=") + (red ? "red" : "black") + " size=11pt >&nbsp;" + label + ":" + text +
         "</font></td>";
}

}  // namespace

void CBoardValues::Reset(int nDevID) {
  m_values.clear();
  m_nDevID = nDevID;
}

void CBoardValues::SetValue(int nDevID, int nParaId, const CVxkData& value, float fFactor) {
  if (nDevID != m_nDevID || nParaId < 0) return;
  const UINT p = static_cast<UINT>(nParaId);
  if (p >= kAnalogFirst && p <= kAnalogLast)
    m_values[p] = static_cast<float>(value.Get_long()) * fFactor;
  else if ((p >= kSwitchFirst && p <= kSwitchLast) || p == kLinkState)
    m_values[p] = static_cast<float>(value.Get_short());
}

float CBoardValues::Get(UINT paraId, float missing) const {
  auto it = m_values.find(paraId);
  return it == m_values.end() ? missing : it->second;
}

void CBoardValues::BuildHtml(std::string& strOut) const {
  for (int i = 1; i <= 16; ++i) {
    std::string left;
    if (i == 1) {
      // Not received: the link counts as interrupted.
      bool down = Get(kLinkState, 1.0f) == 1.0f;
      left = Cell(down, Tr("Device Status"), Tr(down ? "Interruption" : "Normal"));
    } else if (i <= 9) {
      char value[64];
      std::snprintf(value, sizeof value, "%.1f", static_cast<double>(Get(static_cast<UINT>(3967 + i), 0.0f)));
      left = Cell(false, Tr("Simulation Parameters ") + std::to_string(i - 1), value);
    } else {
      left = "<td></td>";
    }
    bool failed = Get(static_cast<UINT>(36735 + i), 0.0f) == 1.0f;
    std::string right = Cell(failed, Tr("Switch Parameters ") + std::to_string(i), Tr(failed ? "Failure" : "Normal"));
    strOut += "<tr> " + left + right + " </tr>";
  }
}

}  // namespace plugcore

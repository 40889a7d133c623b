#include "WtxPageKit/AlarmTooltip.h"

#include <cstdio>
#include <vector>

#include "VxGUI/HtmlText.h"
#include "VxTranslate/VxTranslate.h"

namespace wtxkit {

int AlarmStatePicture(int nTypeID, int state) {
  static const int single[] = {184, 185, 185, 186, 188, 180, 189, 187, 183, 181, 182};
  static const int three[] = {1119, 1118, 1118, 1117, 1115, 1123, 1114, 1116, 1120, 1122, 1121};
  if (state < -2 || state > 8) return -1;
  return (nTypeID == 10 ? three : single)[state + 2];
}

std::string AlarmTooltipHtml(const std::string& name, int nTypeID, const tag_treepoint& point, const std::tm& now) {
  std::string html =
      "<td><ilst idres=" + std::to_string(AlarmStatePicture(nTypeID, point.state)) + " cx=32 cy=32 mask speed=3></td>";
  std::string text = "<center><h2>" + vxgui::HtmlEscape(name + " " + GetTranslateText("information")) + "</h2></center>";
  char line[128];
  std::snprintf(line, sizeof line, "%s:%2d:%2d:%2d", GetTranslateText("Time"), now.tm_hour, now.tm_min, now.tm_sec);
  text += "<br><hr color=green><br><font color=blue size=11pt style=b>" + vxgui::HtmlEscape(line) + "</font><br>";
  std::string alarms = point.warn_text.substr(0, 4096);
  if (alarms.size() > 2 && alarms.compare(alarms.size() - 2, 2, "; ") == 0) alarms.resize(alarms.size() - 2);
  std::vector<std::string> pieces;
  for (size_t start = 0;;) {
    size_t end = alarms.find(';', start);
    pieces.push_back(alarms.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (size_t i = 0; i < pieces.size() && i < 11; ++i)
    text += std::string("<font color=red size=10pt>") + (i == 0 ? "&nbsp;&nbsp;&nbsp;" : "&nbsp;&nbsp;") +
            vxgui::HtmlEscape(pieces[i]) + ";<br></font>";
  if (pieces.size() > 11)
    text += std::string("<font color=black size=10pt>&nbsp;&nbsp;&nbsp;... ") +
            vxgui::HtmlEscape(GetTranslateText("and more")) + "<br></font>";
  html += "<td> " + text + " </td>";
  return "<table><tr>" + html + "</tr></table>";
}

}  // namespace wtxkit

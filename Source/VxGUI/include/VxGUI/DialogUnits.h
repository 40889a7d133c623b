// Dialog units: templates place controls in units of the dialog font's average
// character width / 4 and height / 8.
#pragma once

#include <QFont>
#include <QRect>
#include <string>

namespace vxgui {

class CDialogUnits {
 public:
  explicit CDialogUnits(const QFont& font);
  // The units of a template's font: its face through the font resolver at its point
  // size (96 pixels to the inch).
  CDialogUnits(const std::string& family, int pointSize);
  // That font.
  static QFont TemplateFont(const std::string& family, int pointSize);
  int BaseX() const { return m_nBaseX; }
  int BaseY() const { return m_nBaseY; }
  int X(int dlu) const { return (dlu * m_nBaseX + 2) / 4; }
  int Y(int dlu) const { return (dlu * m_nBaseY + 4) / 8; }
  // A template rectangle (left, top, width, height in dialog units) in pixels.
  QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }

 private:
  int m_nBaseX = 6;
  int m_nBaseY = 13;
};

}  // namespace vxgui

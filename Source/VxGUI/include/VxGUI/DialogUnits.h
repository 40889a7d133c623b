// Dialog units of a template's font: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its height, so a template laid
// out in units keeps its proportions with any font.
#pragma once

#include <QFont>
#include <QRect>

namespace vxgui {

class CDialogUnits {
 public:
  explicit CDialogUnits(const QFont& font);
  // Base units in pixels: the average width of the 52 Latin letters, rounded, and the
  // font's line height.
  CDialogUnits(int baseX, int baseY) : m_nBaseX(baseX), m_nBaseY(baseY) {}

  int BaseX() const { return m_nBaseX; }
  int BaseY() const { return m_nBaseY; }
  // Units to pixels, rounded to the nearest pixel (halves away from zero).
  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int width, int height) const;
  QSize Size(int width, int height) const;

 private:
  int m_nBaseX;
  int m_nBaseY;
};

}  // namespace vxgui

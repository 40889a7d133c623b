#include "VxGUI/DialogUnits.h"

#include <QFontMetrics>
#include <cstdlib>

namespace vxgui {

namespace {

// a × b / c rounded to the nearest whole number, halves away from zero.
int MulDivRound(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  const long long q = (std::llabs(p) * 2 + c) / (2LL * c);
  return static_cast<int>(p < 0 ? -q : q);
}

}  // namespace

CDialogUnits::CDialogUnits(const QFont& font) {
  const QFontMetrics m(font);
  const int letters = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  m_nBaseX = (letters / 26 + 1) / 2;
  m_nBaseY = m.height();
  if (m_nBaseX < 1) m_nBaseX = 1;
  if (m_nBaseY < 1) m_nBaseY = 1;
}

int CDialogUnits::X(int units) const { return MulDivRound(units, m_nBaseX, 4); }
int CDialogUnits::Y(int units) const { return MulDivRound(units, m_nBaseY, 8); }

QRect CDialogUnits::Rect(int x, int y, int width, int height) const {
  // Both edges are converted, so neighbouring controls meet exactly as in the template.
  const int left = X(x), top = Y(y);
  return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

QSize CDialogUnits::Size(int width, int height) const { return QSize(X(width), Y(height)); }

}  // namespace vxgui

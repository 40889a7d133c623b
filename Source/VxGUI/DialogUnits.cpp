#include "VxGUI/DialogUnits.h"

#include <QFontMetrics>

#include "VxGUI/ResolveFont.h"

namespace vxgui {

CDialogUnits::CDialogUnits(const QFont& font) {
  QFontMetrics fm(font);
  // The average width over the 52 Latin letters, rounded as the template engine does.
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int width = fm.horizontalAdvance(letters);
  if (width > 0) m_nBaseX = (width / 26 + 1) / 2;
  if (fm.height() > 0) m_nBaseY = fm.height();
}

QFont CDialogUnits::TemplateFont(const std::string& family, int pointSize) {
  // The character height in pixels, rounded as MulDiv(points, 96, 72) rounds.
  return ResolveFont(family, -((pointSize * 96 + 36) / 72), 400);
}

CDialogUnits::CDialogUnits(const std::string& family, int pointSize) : CDialogUnits(TemplateFont(family, pointSize)) {}

}  // namespace vxgui

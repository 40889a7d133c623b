#include "VxGUI/DialogUnits.h"

#include <QFontMetrics>

namespace vxgui {

CDialogUnits::CDialogUnits(const QFont& font) {
  QFontMetrics fm(font);
  // The average width over the 52 Latin letters, rounded as the template engine does.
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int width = fm.horizontalAdvance(letters);
  if (width > 0) m_nBaseX = (width / 26 + 1) / 2;
  if (fm.height() > 0) m_nBaseY = fm.height();
}

}  // namespace vxgui

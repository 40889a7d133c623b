#include "VxGUI/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace vxgui {

CWaitCursor::CWaitCursor() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_bShown = true;
  }
}

CWaitCursor::~CWaitCursor() { Restore(); }

void CWaitCursor::Restore() {
  if (!m_bShown) return;
  QApplication::restoreOverrideCursor();
  m_bShown = false;
}

}  // namespace vxgui

#include "SplashWnd.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "MonitorResources.h"
#include "VxGUI/MainWindow.h"
#include "VxPlatform/ProgramFolder.h"

BOOL CSplashWnd::c_bShowSplashWnd = FALSE;
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;

void CSplashWnd::EnableSplashScreen(BOOL bEnable) { c_bShowSplashWnd = bEnable; }

CSplashWnd* CSplashWnd::Current() { return c_pSplashWnd; }

BOOL CSplashWnd::CommandLineShowsSplash(const QStringList& args) {
  for (qsizetype i = 1; i < args.size(); ++i) {
    QString a = args[i].toLower();
    if (a == "/embedding" || a == "-embedding" || a == "/automation" || a == "-automation") return FALSE;
  }
  return TRUE;
}

void CSplashWnd::ShowSplashScreen(QWidget* pParent) {
  if (!c_bShowSplashWnd || c_pSplashWnd) return;
  auto* splash = new CSplashWnd;
  if (!splash->Create(pParent)) {
    delete splash;
    return;
  }
  c_pSplashWnd = splash;
  splash->repaint();
}

void CSplashWnd::HideSplashScreen() {
  if (!c_pSplashWnd) return;
  CSplashWnd* splash = c_pSplashWnd;
  c_pSplashWnd = nullptr;
  splash->hide();
  delete splash;
  if (QWidget* main = vxgui::MainWindow()) main->update();
}

BOOL CSplashWnd::Create(QWidget* pParent) {
  QString file = QString::fromStdString(vxp::ProgramFolder() + "splash.bmp");
  QPixmap picture;
  // An unreadable or broken file falls back to the built-in picture.
  if (QFileInfo(file).isReadable() && picture.load(file)) {
    m_nSource = kFile;
  } else {
    picture = monitor::SplashBitmap();
    m_nSource = picture.isNull() ? kNone : kResource;
  }
  if (picture.isNull()) return FALSE;
  m_bitmap = picture;
  setParent(pParent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setObjectName("CSplashWnd");
  setCursor(Qt::ArrowCursor);
  setFixedSize(m_bitmap.size());
  // Centred over its owner, or the screen without one.
  QRect over = pParent ? pParent->geometry() : QGuiApplication::primaryScreen()->geometry();
  move(over.center() - rect().center());
  show();
  return TRUE;
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, m_bitmap);
}

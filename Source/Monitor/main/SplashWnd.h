// The start-up picture: "splash.bmp" of the program folder, else built-in bitmap 177.
// The frame opens it during its creation; the view closes it once the plug-ins are
// loaded.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "VxPlatform/WinTypes.h"

class CSplashWnd : public QWidget {
 public:
  enum Source { kNone = -1, kFile = 0, kResource = 1 };

  static void EnableSplashScreen(BOOL bEnable);
  static void ShowSplashScreen(QWidget* pParent);
  static void HideSplashScreen();
  static CSplashWnd* Current();
  // Whether the command line asks for the splash screen (not started for embedding
  // or automation).
  static BOOL CommandLineShowsSplash(const QStringList& args);

  CSplashWnd() = default;
  // FALSE when neither picture could be loaded.
  BOOL Create(QWidget* pParent);
  Source ImageSource() const { return m_nSource; }
  const QPixmap& Bitmap() const { return m_bitmap; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_bitmap;
  Source m_nSource = kNone;
  static BOOL c_bShowSplashWnd;
  static CSplashWnd* c_pSplashWnd;
};

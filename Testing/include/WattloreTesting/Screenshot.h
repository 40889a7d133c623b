// Screenshots for reviewers (header only: the test links Qt Widgets). The widget is
// rendered offscreen into build/screenshots/<name>.png, beside $WATTLORE_TEST_BIN.
#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <string>

namespace wtest {

inline std::string ScreenshotFolder() {
  const char* bin = std::getenv("WATTLORE_TEST_BIN");
  QDir dir(bin ? QString::fromUtf8(bin) + "/../screenshots" : QDir::current().filePath("screenshots"));
  dir.mkpath(".");
  return QDir::cleanPath(dir.absolutePath()).toStdString();
}

// True when the file was written. The widget need not be shown; it is laid out first.
inline bool SaveScreenshot(QWidget& widget, const std::string& name) {
  widget.ensurePolished();
  if (!widget.isVisible()) widget.adjustSize();
  QPixmap shot = widget.grab();
  QString path = QString::fromStdString(ScreenshotFolder() + "/" + name + ".png");
  return !shot.isNull() && shot.save(path, "PNG");
}

}  // namespace wtest

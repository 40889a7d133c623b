// Writes a widget's picture to build/screenshots/<name>.png for review.
#pragma once

#include <QDir>
#include <QString>
#include <QWidget>
#include <cstdlib>

namespace disctest {

inline void SaveScreenshot(QWidget* w, const QString& name) {
  const char* bin = std::getenv("WATTLORE_TEST_BIN");
  QString dir = QString::fromLocal8Bit(bin && *bin ? bin : ".") + "/../screenshots";
  QDir().mkpath(dir);
  w->grab().save(dir + "/" + name + ".png", "PNG");
}

}  // namespace disctest

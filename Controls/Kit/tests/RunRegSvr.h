// Runs the registrar VxRegSvr (its path in KIT_REGSVR) in the test's program folder.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

// The exit code (-1 when it crashed); its error output in `err`.
inline int RunRegSvr(const QStringList& args, QString* err = nullptr) {
  QProcess p;
  p.start(KIT_REGSVR, args);
  EXPECT_TRUE(p.waitForFinished(60000));
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished();
  }
  if (err) *err = QString::fromUtf8(p.readAllStandardError());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

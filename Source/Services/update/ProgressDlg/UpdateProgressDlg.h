// The download progress window of the update scanner, for programs with a screen.
// The scanner reports from its download thread; the window changes on its own thread.
#pragma once

#include <QDialog>

#include "update/Update.h"

class QLabel;
class QProgressBar;

class CUpdateProgressDlg : public QDialog, public IUpdateProgress {
  Q_OBJECT

 public:
  enum { IDD = 11000, IDC_PROGRESS = 11001, IDC_TEXT = 11002 };

  explicit CUpdateProgressDlg(QWidget* parent = nullptr);

  void ShowProgress() override;
  void Progress(const std::string& name, int position) override;
  void HideProgress() override;

 private:
  void OnProgress(const QString& name, int position);

  QProgressBar* m_progress;
  QLabel* m_text;
};

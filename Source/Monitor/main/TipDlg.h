// "Tip of the Day": one line of tips.txt per opening; tip.ini [Tip] remembers where
// the next tip starts (FilePos), whether to show the dialog at start (StartUp) and
// which version of the file that position belongs to (TimeStamp).
#pragma once

#include <QDialog>
#include <cstdio>
#include <string>

#include "VxPlatform/WinTypes.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

class CTipDlg : public QDialog {
 public:
  enum : int { IDD = 104, IDC_TIP_FRAME = 1000, IDC_STARTUP = 1001, IDC_NEXTTIP = 1002, IDC_TIPSTRING = 1004 };

  explicit CTipDlg(QWidget* pParent = nullptr);
  ~CTipDlg() override;

  BOOL m_bStartup = FALSE;
  std::string m_strTip;

  // Next Tip: takes the controls' values, reads the next tip, shows it.
  void OnNextTip();
  // Close: writes StartUp from the check box.
  void accept() override;
  bool NextTipEnabled() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void GetNextTipString(std::string& strNext);
  void UpdateData(bool save);
  std::string IniFile() const;

  FILE* m_pStream = nullptr;
  bool m_bNoTips = false;  // the file has no line that may be shown
  QFrame* m_frame = nullptr;
  QLabel* m_tipText = nullptr;
  QCheckBox* m_startup = nullptr;
  QPushButton* m_next = nullptr;
  QPushButton* m_close = nullptr;
};

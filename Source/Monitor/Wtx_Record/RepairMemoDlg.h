// The repair memo an operator writes when confirming an alarm event.
#pragma once

#include <QDialog>
#include <string>

#include "VxPlatform/WinTypes.h"

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

class CRepairMemoDlg : public QDialog {
 public:
  enum : int { IDD = 101, IDC_EDIT_MEMO = 1002, IDC_STATIC_GROUP = 14013 };

  explicit CRepairMemoDlg(QWidget* pParent = nullptr);

  // The caption names the device; the buttons are translated.
  BOOL OnInitDialog();
  // Takes the memo and closes with OK.
  void OnOK();
  int exec() override;

  QPlainTextEdit* MemoEdit() const { return m_editMemo; }

  std::string m_strMemo;     // the memo, empty at first
  std::string m_strDevName;  // set by the caller before the dialog shows

 private:
  QPlainTextEdit* m_editMemo = nullptr;
  QGroupBox* m_group = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  bool m_bInit = false;
};

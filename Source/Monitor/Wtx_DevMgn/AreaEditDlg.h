// The name and remark of an area; the dialog stores the area itself (a new one under
// the lowest free number).
#pragma once

#include <QDialog>
#include <string>

#include "VxPlatform/WinTypes.h"

class CVxDB;
class QLineEdit;

class CAreaEditDlg : public QDialog {
 public:
  enum : int { IDD = 23001, IDC_NAME_LABEL = 13002, IDC_MEMO_LABEL = 13003, IDC_NAME = 23006, IDC_MEMO = 23008 };
  enum : int { MODE_ADD = 0, MODE_EDIT = 1 };

  explicit CAreaEditDlg(QWidget* pParent = nullptr);

  std::string m_strMemo;
  std::string m_strName;
  int m_bSaved = 0;
  int m_nAreaID = 0;  // the area edited; after an add, the new number
  CVxDB* m_pDB = nullptr;
  int m_nMode = MODE_ADD;

  BOOL OnInitDialog();
  void UpdateData(bool save);
  void OnOK();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Stores the entered area; false when nothing was stored.
  bool Store();

  QLineEdit* m_name = nullptr;
  QLineEdit* m_memo = nullptr;
  bool m_bInit = false;
};

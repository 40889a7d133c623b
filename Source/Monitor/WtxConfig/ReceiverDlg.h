// One alarm receiver of a notification channel: name, number or address, description.
#pragma once

#include <QDialog>
#include <string>

#include "VxPlatform/WinTypes.h"

class QLineEdit;
class QPlainTextEdit;

class CReceiverDlg : public QDialog {
 public:
  enum : int {
    IDD = 24013,
    IDC_EDIT_NAME = 24043,
    IDC_EDIT_NUMBER = 24044,
    IDC_EDIT_MEMO = 24045,
    IDC_STATIC_MEMO = 24075,
    IDC_STATIC_NAME = 24110,
    IDC_STATIC_NUMBER = 24111,
  };
  enum : int { MODE_ADD = 0, MODE_MODIFY = 1 };
  static constexpr size_t kMaxName = 64, kMaxNumber = 64;

  explicit CReceiverDlg(QWidget* pParent = nullptr);

  void Set(int wt_id, int nMode, const std::string& label, const std::string& name, const std::string& number,
           const std::string& description);
  BOOL OnInitDialog();
  // Checks the input; closes with OK only when it passes.
  void OnOK();
  bool UpdateData(bool save = true);

  std::string m_strName, m_strNumber, m_strMemo, m_strLabel;
  int m_nMode = MODE_ADD;
  int m_nWtId = 0;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The refusal of the number by channel, empty when it passes.
  const char* CheckNumber() const;

  QLineEdit* m_name = nullptr;
  QLineEdit* m_number = nullptr;
  QPlainTextEdit* m_memo = nullptr;
  bool m_bInit = false;
};

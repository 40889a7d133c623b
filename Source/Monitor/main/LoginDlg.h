// Logging the administrator in, and changing the administrator's password. Both
// compare stored digests in t_user, never the password itself, and neither shows or
// logs a password or its digest.
#pragma once

#include <QDialog>
#include <string>

#include "VxPlatform/WinTypes.h"

class CVxDB;
class QLineEdit;

// The stored form of a password: MD5 over its UTF-8 bytes zero-padded to 64 bytes, as
// 32 lower-case hex digits. Bytes past the 64th are not part of it.
std::string EncodePassword(const std::string& password);

// Passwords have at most this many characters; longer ones are refused before any query.
inline constexpr int kMaxPasswordChars = 15;

class CLoginDlg : public QDialog {
 public:
  enum : int { IDD = 159, IDC_GROUP = 1037, IDC_STATIC_PWD = 1038, IDC_PASSWORD = 1039 };

  explicit CLoginDlg(QWidget* pParent = nullptr);

  CVxDB* m_pDB = nullptr;  // set by the caller; not owned
  int m_nUserID = 0;       // u_id of the matched row once OK ended the dialog

  // Runs at every opening: texts, and three new tries.
  void OnInitDialog();
  void OnOK();
  int FailedTries() const { return m_nTryCount; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* m_edit = nullptr;
  int m_nTryCount = 0;
};

class CModifyPwdDlg : public QDialog {
 public:
  enum : int {
    IDD = 161,
    IDC_OLD = 1000,
    IDC_NEW = 1001,
    IDC_CONFIRM = 1073,
    IDC_LABEL_OLD = 1032,
    IDC_LABEL_NEW = 1033,
    IDC_LABEL_CONFIRM = 1034,
    IDC_FRAME = 1035
  };

  explicit CModifyPwdDlg(QWidget* pParent = nullptr);

  void SetUser(int nUserID, CVxDB* pDB);
  void OnInitDialog();
  // Save.
  void OnOK();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* m_old = nullptr;
  QLineEdit* m_new = nullptr;
  QLineEdit* m_confirm = nullptr;
  int m_nUserID = 0;
  CVxDB* m_pDB = nullptr;
};

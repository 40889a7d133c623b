// Editing one alarm definition: repeat count and interval, level, pager codes and the
// programs to run on the alarm and on its cancel.
#pragma once

#include <QDialog>
#include <string>

#include "VxPlatform/WinTypes.h"

class CVxDB;
class QCheckBox;
class QComboBox;
class QLineEdit;
namespace vxgui {
class CSpinButtonCtrl;
}

class CWarnEditDlg : public QDialog {
 public:
  enum : int {
    IDD = 24012,
    IDC_EDIT_NAME = 24043,
    IDC_EDIT_CODE = 24044,
    IDC_EDIT_CANCELCODE = 24045,
    IDC_EDIT_PROPATH = 24046,
    IDC_EDIT_PROPATH2 = 24047,
    IDC_EDIT_TIMES = 24049,
    IDC_COMBO_LEVEL = 24070,
    IDC_CHECK_ENABLE = 24077,
    IDC_BUTTON_OPEN = 24087,
    IDC_BUTTON_OPEN2 = 24088,
    IDC_STATIC_NAME = 24117,
    IDC_STATIC_CODE = 24118,
    IDC_STATIC_TIMES = 24119,
    IDC_SPIN_TIMES = 24120,
    IDC_STATIC_INTERVAL = 24121,
    IDC_EDIT_INTERVAL = 24122,
    IDC_SPIN_INTERVAL = 24123,
    IDC_STATIC_LEVEL = 24124,
    IDC_STATIC_CANCELCODE = 24125,
    IDC_CHECK_PROGRAM = 24126,
    IDC_STATIC_MINUTES = 24127,
    IDC_GROUP = 24128,
    IDC_CHECK_CANCELPROGRAM = 24129,
    IDC_CHECK_CANCEL = 24131,
    IDC_CHECK_REPEAT = 24135,
  };
  explicit CWarnEditDlg(QWidget* pParent = nullptr);

  int m_bEnable = 0;
  std::string m_strName;
  int m_bProgram = 0;
  std::string m_strProPath, m_strProPath2;
  int m_bCancelProgram = 0;
  int m_bCancel = 0;
  std::string m_strInterval, m_strCancelCode, m_strTimes;
  int m_bRepeat = 0;
  int m_nAlarmCode = 0;
  int m_nLevel = 0;
  int m_nFlags = 0;
  int m_nInterval = 0, m_nCancelCode = 0, m_nTimes = 0;
  CVxDB* m_pDB = nullptr;
  int m_bCancelAllowed = 1;

  BOOL OnInitDialog();
  bool UpdateData(bool save = true);
  void OnCheckEnable();
  void OnCheckProgram();
  void OnCheckCancel();
  void OnCheckCancelProgram();
  void OnCheckRepeat();
  void OnSelchangeLevel();
  void OnOpen(int idPath);
  void OnOK();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCheckBox *m_enable, *m_program, *m_cancelProgram, *m_cancel, *m_repeat;
  QLineEdit *m_name, *m_code, *m_cancelCode, *m_path, *m_path2, *m_times, *m_interval;
  QComboBox* m_level;
  vxgui::CSpinButtonCtrl *m_spinTimes, *m_spinInterval;
  bool m_bInit = false;
};

// The names and texts of the fixed environment alarm (definition 957, parameter 32882)
// of the single- and three-phase types.
class CEnviWarnDescDlg : public QDialog {
 public:
  enum : int { IDD = 24020, IDC_EDIT_NAME = 24151, IDC_EDIT_WARN = 24152, IDC_EDIT_CANCEL = 24153 };
  static constexpr int kDefine = 957, kParam = 32882;
  explicit CEnviWarnDescDlg(QWidget* pParent = nullptr);

  std::string m_strWarn, m_strCancel, m_strName;
  CVxDB* m_pDB = nullptr;

  BOOL OnInitDialog();
  bool UpdateData(bool save = true);
  void OnOK();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit *m_name, *m_warn, *m_cancel;
  bool m_bInit = false;
};

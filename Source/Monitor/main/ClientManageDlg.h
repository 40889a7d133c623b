// The network shutdown clients as the client library knows them, and new crisis
// settings pushed to the checked ones; the settings dialog edits one set of them.
#pragma once

#include <QDialog>
#include <QTreeWidget>
#include <map>
#include <string>

#include "ShutdownControls.h"
#include "VxPlatform/WinTypes.h"

class IClientManage;
class QCheckBox;
struct tagCLIENTCFG;

// One row of the client list; selected mirrors the row's check box.
struct tagCLIENTROW {
  std::string strIP;
  int bIsAcFailed = 0;
  int bIsBatLow = 0;
  int bIsUpsTurnoff = 0;
  int byActType = 0;
  int nACDelayTime = 0;
  int nBatDelayTime = 0;
  int nUpsOffDelayTime = 0;
  int bSelected = 0;
  int bAutoSave = 0;
};

// Edits one client's eight settings: set the members, run it, read them after IDOK.
class CClientCfgDlg : public QDialog, public monitor::ShutdownControlIds {
 public:
  enum : int {
    IDD = 176,
    IDC_AUTOSAVE = 1049
  };

  explicit CClientCfgDlg(QWidget* pParent = nullptr);

  BOOL m_bAC = FALSE;
  BOOL m_bBatLow = FALSE;
  int m_nACTime = 0;
  int m_nBatLowTime = 0;
  int m_nType = -1;  // 0 shut down, 1 hibernate, -1 none chosen
  BOOL m_bAutoSave = FALSE;
  int m_nUpsOffTime = 0;
  BOOL m_bUpsOff = FALSE;

  // Runs when the dialog is shown: texts, spin ranges, the members into the controls.
  void OnInitDialog();
  // The controls into the members (save) or back; false when a delay does not read.
  bool UpdateData(bool save = true);
  void OnCheck();
  void OnOK();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  monitor::ShutdownControls m_controls;
  QCheckBox* m_autoSave = nullptr;
};

// The report list of dialog 175: a click on a row's check box is the dialog's to
// handle, so it can carry the state to every highlighted row.
class CClientList : public QTreeWidget {
 public:
  explicit CClientList(QWidget* parent = nullptr) : QTreeWidget(parent) {}
  // The row whose check box is at `pos` (viewport coordinates), else -1.
  int CheckBoxRowAt(const QPoint& pos) const;
};

class CClientManageDlg : public QDialog {
 public:
  enum : int {
    IDD = 175,
    IDC_LIST = 1044,
    IDC_TIPS = 1045,
    IDC_CHOOSE_ALL = 1046,
    IDC_CANCEL_ALL = 1047
  };
  // Text colour of the list, red 85, green 29, blue 88.
  static constexpr int kTextRed = 85, kTextGreen = 29, kTextBlue = 88;

  explicit CClientManageDlg(QWidget* pParent = nullptr);
  ~CClientManageDlg() override;

  void SetClientManage(IClientManage* pClientManage) { m_pClientManage = pClientManage; }
  BOOL OnInitDialog();
  void FillList();
  void UpdateClientRow(int nRow, const tagCLIENTCFG& values);
  // A press on row nRow's check box.
  void OnCheckClick(int nRow);
  void OnChooseAll() { SetAll(1); }
  void OnCancelAll() { SetAll(0); }
  void OnModify();

  const std::map<int, tagCLIENTROW>& Rows() const { return m_rows; }
  CClientList* List() const { return m_list; }

 protected:
  // Runs the settings dialog modally; tests answer it.
  virtual int RunCfgDlg(CClientCfgDlg& dlg) { return dlg.exec(); }
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetAll(int state);
  void SetRowCheck(int nRow, int state);

  CClientList* m_list = nullptr;
  IClientManage* m_pClientManage = nullptr;
  std::map<int, tagCLIENTROW> m_rows;
  bool m_bFilling = false;       // check changes made by the dialog itself
  bool m_bEatRelease = false;    // the press on a check box was handled
};

// The server's own crisis settings: which adapter's UPS shuts this computer down and
// when. Kept in t_ambrel.ab_crisis and WattloreSE.ini [ServiceCrisis], and sent to
// the alarm action module, which hands them to the crisis channel.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "ShutdownControls.h"
#include "VxPlatform/WinTypes.h"

class CVxDB;
class CVxLMsg;
class QCheckBox;
class QComboBox;

class CCrisisDlg : public QDialog, public monitor::ShutdownControlIds {
 public:
  enum : int {
    IDD = 133,
    IDC_LABEL_ADDRESS = 1009,
    IDC_COMBO = 1043,
    IDC_AUTOSAVE = 1048
  };
  // Data exchange limits of the three delays.
  static constexpr int kMaxACTime = 99999999, kMaxBatLowTime = 999999999, kMaxUpsOffTime = 99999999;

  explicit CCrisisDlg(QWidget* pParent = nullptr);
  ~CCrisisDlg() override;

  int m_nShutdownType = -1;  // 0 shut down, 1 hibernate, -1 none chosen
  BOOL m_bACFail = FALSE;
  BOOL m_bBatLow = FALSE;
  BOOL m_bUpsOff = FALSE;
  int m_nACTime = 120;
  int m_nBatLowTime = 30;
  int m_nUpsOffTime = 30;
  BOOL m_bAutoSave = FALSE;
  CVxDB* m_pDB = nullptr;  // the frame's; not owned

  // Runs when the dialog is shown. 1 when the adapters were read.
  BOOL OnInitDialog();
  bool UpdateData(bool save = true);
  void OnCheck(int nID);
  void OnSelChangeCombo();
  void OnOK();
  // Leaves the channel, then closes.
  BOOL DestroyWindow();

  int CrisisAdapter() const { return m_nCrisisID; }
  bool SenderOpen() const { return m_bSenderOpen; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void EnableControls(bool enable);
  bool ChangeCrisisAdapter(int nNewID);
  bool WriteSettings(int nID, const std::string& address);

  monitor::ShutdownControls m_controls;
  QComboBox* m_combo = nullptr;
  QCheckBox* m_autoSave = nullptr;
  std::unique_ptr<CVxLMsg> m_pSentMsg;
  bool m_bSenderOpen = false;
  int m_nCrisisID = 0;
};

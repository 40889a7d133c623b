// Every setting of a device (network adapter): the dialog checks what was entered,
// makes sure code, MAC and address are unique, creates an area the operator typed,
// and for a new device decides whether a deleted row is reused. The device row itself
// is written by the management operation that opened it.
#pragma once

#include <QDialog>
#include <string>

#include "MonitorRecords.h"
#include "VxPlatform/WinTypes.h"

class CIPAddressCtrl;
class CVxDB;
class QCheckBox;
class QComboBox;
class QLineEdit;
namespace vxgui {
class CSpinButtonCtrl;
}

class CDeviceEditDlg : public QDialog {
 public:
  enum : int {
    IDD = 157,
    IDC_SIGNAL = 3,
    IDC_NAME = 1008,
    IDC_ENABLE = 1009,
    IDC_TYPE = 1010,
    IDC_MEMO = 1011,
    IDC_VERIFY = 1036,
    IDC_CODE = 1040,
    IDC_MAC = 1204,
    IDC_AUTO_IP = 13019,
    IDC_ADVANCED = 13020,
    IDC_GROUP_FULL = 13025,
    IDC_GROUP_SHORT = 13028,
    IDC_AREA = 23010,
    IDC_CLOCK = 23022,
    IDC_PORT = 23023,
    IDC_SAVETIME = 23027,
    IDC_SAVETIME_SPIN = 23028,
    IDC_IP = 23029,
    IDC_CLOCK_SPIN = 23030,
    IDC_MEASURE = 23035,
    IDC_MEASURE_SPIN = 23036,
    IDC_DISCHARGE = 23037,
    IDC_DISCHARGE_SPIN = 23038,
  };
  enum : int { MODE_ADD = 0, MODE_EDIT = 1 };
  static constexpr int kCollapsedHeight = 176;

  explicit CDeviceEditDlg(QWidget* pParent = nullptr);

  // Set by the opener.
  CVxDB* m_pDB = nullptr;
  int m_nMode = MODE_ADD;
  int m_nDevID = 0;   // the device edited; after an add with reuse, the reused number
  int m_nAreaID = 0;  // the area to preselect; after OK, the device's area
  SignalArray* m_pSignals = nullptr;

  // The fields.
  std::string m_strName;
  int m_nCode = 0;
  int m_nTypeCode = 0;  // may be above 10000: the sub-type in the ten-thousands
  std::string m_strTypeName;
  int m_nEnable = 1;
  std::string m_strEnable;
  std::string m_strArea;
  int m_bAreaTyped = 0;
  std::string m_strIP;
  int m_bAutoIP = 0;
  std::string m_strMac;
  std::string m_strPwd;
  std::string m_strMemo;
  int m_nPort = 7001;
  int m_nClock = 20;
  int m_nSaveTime = 0;
  double m_fMeasurement = 2.0;
  int m_nDischarge = 20;
  std::string m_strOldIP, m_strOldMac;

  // Results for the opener.
  int m_bSaved = 0;
  int m_bNewArea = 0;
  int m_bReuse = 0;
  int m_bSignalSet = 0;
  std::string m_strNewArea;

  BOOL OnInitDialog();
  void UpdateData(bool save);
  void OnAdvanced();
  void OnAutoIP();
  void OnSignal();
  void OnOK();

  bool IsExpanded() const { return m_bExpanded; }
  CIPAddressCtrl* AddressCtrl() const { return m_ip; }
  vxgui::CSpinButtonCtrl* Spin(int id) const;

  // A MAC of six hexadecimal numbers of one or two digits joined by "-", unicast, in
  // the stored form "%02X-%02X-%02X-%02X-%02X-%02X"; empty when it is not one.
  static std::string NormalizeMac(const std::string& text);
  // The default verify code: WattloreSE.ini [Device] DefaultVerifyCode.
  static std::string DefaultVerifyCode();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillLists();
  void LoadDevice();
  void LoadSignals();
  void SetExpanded(bool expanded);
  // The checks of OK; false (after its message) when one failed.
  bool CheckFields();
  bool CheckUnique();
  // Whether a live device other than the edited one matches `where`; *failed when
  // the query failed.
  bool LiveDeviceExists(const std::string& where, bool* failed);
  bool PrepareSave();
  bool ChooseArea();

  QLineEdit *m_name, *m_code, *m_mac, *m_verify, *m_memo, *m_port, *m_clock, *m_savetime, *m_measure, *m_discharge;
  QComboBox *m_type, *m_enable, *m_area;
  CIPAddressCtrl* m_ip;
  QCheckBox* m_autoIP;
  int m_nFullHeight = 0;
  bool m_bExpanded = true;
  bool m_bInit = false;
};

// The first page of the configuration dialog: the local alarm outputs, the four
// environment limits and the three UDP ports. It holds no connection and sends
// nothing; the dialog fills it, asks it to check its input and reads its fields.
#pragma once

#include <QWidget>

#include "VxPlatform/WinTypes.h"

class QCheckBox;
class QLineEdit;

class CBasicPage : public QWidget {
 public:
  enum : int {
    IDD = 105,
    IDC_CHECK_WARNWND = 24001,
    IDC_CHECK_SOUND = 24002,
    IDC_CHECK_NETSEND = 24003,
    IDC_EDIT_TEMP_LOW = 24043,
    IDC_EDIT_TEMP_HIGH = 24044,
    IDC_EDIT_HUMI_LOW = 24045,
    IDC_EDIT_HUMI_HIGH = 24046,
    IDC_EDIT_PORT = 24047,
    IDC_EDIT_SERVE_PORT = 24048,
    IDC_EDIT_CLIENT_PORT = 24049,
    IDC_GROUP_ENVI = 24136,
    IDC_STATIC_TEMP = 24137,
    IDC_STATIC_HUMI = 24138,
    IDC_ICON_ENVI = 24140,
    IDC_STATIC_SERVE_PORT = 24148,
    IDC_STATIC_PORT = 24149,
    IDC_GROUP_PORTS = 24150,
    IDC_STATIC_CLIENT_PORT = 24151,
    IDS_SAME_PORT = 58,
    IDI_ENVI = 24018,
  };
  // Ports outside this range are refused: port 0 would stop every poll.
  static constexpr int kMinPort = 1, kMaxPort = 65535;

  explicit CBasicPage(QWidget* pParent = nullptr);

  int m_bNetSend = 1;
  int m_bSound = 1;
  int m_bWarnWnd = 1;
  float m_fTempLow = 0;
  float m_fTempHigh = 0;
  float m_fHumiLow = 0;
  float m_fHumiHigh = 0;
  int m_nPort = 0;
  int m_nServePort = 0;
  int m_nClientPort = 0;

  BOOL OnInitDialog();
  // pLimits in the dialog's order: lower humidity, lower temperature, upper humidity,
  // upper temperature.
  BOOL SetData(int bWarnWnd, int bNetSend, int bSound, int nPort, int nServePort, int nClientPort,
               const float* pLimits);
  // Reads the controls; 0 when a value does not read or two ports are equal.
  int CheckData();
  // Fields to controls (false) or back (true); false when a value does not read.
  bool UpdateData(bool save = true);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QCheckBox* m_checks[3] {};
  QLineEdit* m_limits[4] {};
  QLineEdit* m_ports[3] {};
};

// The diagram plug-in's container: a child of the monitor's view with a 40-pixel
// header naming the shown device, its own database connection and value cache, and
// four pages below the header (1 status, 2 curve, 3 list, 4 information). It keeps the
// presence words and scale factors the pages read and hands each new value of the
// shown device to the page on view.
#pragma once

#include <QWidget>
#include <array>
#include <map>
#include <memory>
#include <string>

#include "PlugCore/WtxStatus.h"
#include "VxData.h"
#include "VxPlatform/Window.h"

class CVxDB;
namespace plugcore {
class CPlugMsgClient;
}
namespace vxgui {
class WindowBridge;
}

namespace WtxPemtic {

inline constexpr UINT WM_PLUG_DATA = 1125;
inline constexpr const char* kModule = "Wtx_PemticPW.dll";

class CDiagramStatusDlg;
class CDiagramCurveDlg;
class CDiagramListDlg;
class CDiagramInfoDlg;

// The device row on show.
struct DeviceInfo {
  std::string address, areaName, deviceName, verifyCode, mac, memo, typeName;
  int code = 0, saveTime = 0, clock = 0, measurement = 0, enable = 0;
  float dischargeTime = 0;
};

class CPlugDlg : public QWidget, public plugcore::IPlugContainer {
 public:
  explicit CPlugDlg(QWidget* parent);
  ~CPlugDlg() override;

  // IPlugContainer
  QWidget* Widget() override { return this; }
  void MoveWindow(const QRect& rect) override;
  BOOL Init(QWidget* pParent, int nTypeID) override;
  void Show(int nUserID, int nDevID, int nView, int nCmdShow) override;
  void OnDeviceChange(int nDevID, int nReason) override;
  QWidget* GetStatusPage() override;
  void SetData(CVxkDataGroup group) override;
  void DestroyWindow() override;

  void SetView(int nView);
  void Refresh();
  void OnData(const CVxkData& data);

  // What the pages use.
  BOOL TestParamBit(int code) const;
  float GetAdjustK(UINT paraId) const;
  CVxDB* DB() const { return m_pDB.get(); }
  int TypeID() const { return m_nTypeID; }
  const DeviceInfo& Device() const { return m_dev; }
  int CurrentDevice() const { return m_nDevID; }
  int CurrentView() const { return m_nView; }
  const DWORD* ParamWords() const { return m_nParamBits.data(); }
  HWND Handle() const;
  plugcore::CPlugMsgClient* Client() const { return m_pMsgClient.get(); }

  CDiagramStatusDlg* StatusPage() const { return m_pStatus; }
  CDiagramCurveDlg* CurvePage() const { return m_pCurve; }
  CDiagramListDlg* ListPage() const { return m_pList; }
  CDiagramInfoDlg* InfoPage() const { return m_pInfo; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  void SetParamValue(int code, long value);
  void OnRatingValue(const CVxkData& data);
  void RouteData(const CVxkData& data);
  void ClearPages();
  void LoadDevice();
  void LoadAdjustK();
  void LayOutPages();

  std::array<DWORD, 2048> m_nParamBits{};
  vxgui::WindowBridge* m_bridge = nullptr;
  std::unique_ptr<CVxDB> m_pDB;
  int m_nTypeID = -1;
  int m_nDevID = 0;
  int m_nView = 1;
  DeviceInfo m_dev;
  int m_nLoadedDev = 0;  // the device m_dev describes
  CDiagramStatusDlg* m_pStatus = nullptr;
  CDiagramCurveDlg* m_pCurve = nullptr;
  CDiagramListDlg* m_pList = nullptr;
  CDiagramInfoDlg* m_pInfo = nullptr;
  std::unique_ptr<plugcore::CPlugMsgClient> m_pMsgClient;
  std::map<UINT, float> m_mapAdjustK;
  bool m_bClosing = false;
};

plugcore::WtxStatusParams StatusParams();

}  // namespace WtxPemtic

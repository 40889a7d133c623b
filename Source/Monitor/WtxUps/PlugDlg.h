// The UPS container: a child of the monitor's view with a 40-pixel header naming the
// shown device, its own database connection and value cache, the six device pages
// below the header, and the data the pages share (scale factors, presence words and,
// three-phase, three phase settings). It routes each new value of the shown device to
// the page on view.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "PlugCore/Presence.h"
#include "PlugCore/WtxStatus.h"
#include "UpsPages.h"
#include "VxPlatform/Window.h"

class CVxDB;
namespace plugcore {
class CPlugMsgClient;
}
namespace vxgui {
class WindowBridge;
}

namespace WtxUps {

// Views: 1 status (with the signal lamps), 2 curve, 3 list, 4 information, 5 environment.
struct PlugDlgEnv {
  // Milliseconds of a steady clock (GetTickCount); empty: the real one.
  std::function<DWORD()> tick;
  // Starts the settle timer to fire once after `ms`; empty: a QTimer.
  std::function<void(int ms)> startSettle;
  // Empty makers: the module's pages.
  PageMakers pages;
};

class CPlugDlg : public QWidget, public plugcore::IPlugContainer {
 public:
  CPlugDlg(QWidget* parent, Variant variant, PlugDlgEnv env = {});
  ~CPlugDlg() override;

  QWidget* Widget() override { return this; }
  // A hidden widget gets its resize event only when shown: the pages move now.
  void MoveWindow(const QRect& rect) override;
  BOOL Init(QWidget* pParent, int nTypeID) override;
  void Show(int nUserID, int nDevID, int nView, int nCmdShow) override;
  void SwitchView(int nView);
  void OnDeviceChange(int nDevID, int nReason) override;
  void SetData(CVxkDataGroup group) override;
  QWidget* GetStatusPage() override { return m_pStatusDlg; }
  void DestroyWindow() override;

  // The bridge's handle: the value cache forwards its values here (8024).
  HWND Handle() const;
  // One forwarded value (one message 8024).
  void OnEngineData(const CVxkData& value);
  // The settle timer: the trailing status refresh of a held-back change, and the
  // list's rebuild while the list is on view.
  void OnSettle();

  // What the pages borrow and the tests read.
  const DWORD* Presence() const { return m_dwPresence.data(); }
  const int* Config() const { return m_nConfig.data(); }
  int CurrentView() const { return m_nCurView; }
  int CurrentDevice() const { return m_nCurDevID; }
  const std::string& AreaName() const { return m_strAreaName; }
  const std::string& DeviceName() const { return m_strDevName; }
  const std::string& Address() const { return m_strIP; }
  plugcore::CPlugMsgClient* Client() const { return m_pMsgClient.get(); }
  const plugcore::CScaleTable& Scales() const { return m_scales; }
  bool HasSignalBoard() const { return m_nSignalExe == 1; }
  const char* Module() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  bool ThreePhase() const { return m_variant == Variant::ThreePhase; }
  void WatchLine(int level, const char* text);
  bool CreatePages();
  void LayOutPages();
  void LoadHeader(int nDevID);
  void ClearShared();
  // Three-phase: takes a setting or presence word; TRUE when it changed.
  BOOL StatusValueStep(const CVxkData& value);
  void Route(const CVxkData& value, bool fromCache);
  void FeedCache(const CVxkDataGroup& group);
  void RefreshStatus();
  DWORD Tick() const;
  void StartSettle(int ms);

  Variant m_variant;
  PlugDlgEnv m_env;
  vxgui::WindowBridge* m_bridge = nullptr;
  QTimer m_settleTimer;

  std::string m_strIP;
  int m_nTypeID = 0;
  int m_nUserID = 0;
  bool m_bInit = false;
  std::unique_ptr<CVxDB> m_pDB;
  std::unique_ptr<plugcore::CPlugMsgClient> m_pMsgClient;
  int m_nCurDevID = 0;
  int m_nSignalExe = 0;
  CListPageBase* m_pListDlg = nullptr;
  CStatusPageBase* m_pStatusDlg = nullptr;
  CInfoPageBase* m_pDevInfoDlg = nullptr;
  CCurvePageBase* m_pDevCurveDlg = nullptr;
  CEnviPageBase* m_pDevEnviDlg = nullptr;
  CLampPageBase* m_pSignalDlg = nullptr;
  std::string m_strDevName;
  std::string m_strAreaName;
  int m_nCurView = 0;
  plugcore::CScaleTable m_scales;
  std::array<int, 3> m_nConfig{};  // ParaIds 33, 48, 62
  std::array<DWORD, plugcore::kPresenceWords> m_dwPresence{};
  DWORD m_dwLastRefresh = 0;
  bool m_bRefreshPending = false;
  bool m_bListDirty = false;
  bool m_bSettleRunning = false;

  // Around 8024, the client's current device, the cache reads, SetData,
  // OnDeviceChange and the client's deletion; recursive because the deletion lets a
  // waiting 8024 through on this thread.
  std::recursive_mutex m_lock;
  bool m_bClosing = false;
};

// The plug-in object of a module.
plugcore::WtxStatusParams StatusParams(Variant variant);

}  // namespace WtxUps

// The battery window: a grey header naming the shown bank, a left column with the two
// link lamps, the signal-board lamp and ten group buttons, and four pages of which one
// shows at a time (1 cells, 2 curve, 3 list, 4 information). It keeps its own database
// connection and value cache, the presence words and the group layout of the device.
#pragma once

#include <QLabel>
#include <QTime>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "BatteryPages.h"
#include "GroupButton.h"
#include "PlugCore/BoardValues.h"
#include "PlugCore/Presence.h"
#include "PlugCore/WtxStatus.h"

class CVxDB;
class CPPToolTip;
class QFrame;
namespace plugcore {
class CPlugMsgClient;
}
namespace vxgui {
class WindowBridge;
}

namespace WtxBattery {


// One battery group: four status words (0: no fault), its first battery and the
// number after its last one.
struct tagBATGROUP {
  int nStatus[4] = {0, 0, 0, 0};
  int nFirst = 0;
  int nEnd = 0;
};

// The layout of `batteries` in `groups` equal groups (the rest belongs to none);
// no group for a count of 0.
std::map<int, tagBATGROUP> BuildGroupLayout(int batteries, int groups);
// The header's installation text: 0xYYMMDD as three two-digit hexadecimal fields.
std::string InstallationText(const std::string& label, int value);

struct PlugDlgEnv {
  // The local time of the board tooltip; empty: the clock.
  std::function<QTime()> now;
};

class CPlugDlg : public QWidget, public plugcore::IPlugContainer {
 public:
  explicit CPlugDlg(QWidget* parent, PlugDlgEnv env = {});
  ~CPlugDlg() override;

  // The object's side.
  QWidget* Widget() override { return this; }
  BOOL Init(QWidget* pParent, int nTypeID) override;
  void Show(int nUserID, int nDevID, int nView, int nCmdShow) override;
  void OnDeviceChange(int nDevID, int nReason) override;
  QWidget* GetStatusPage() override { return GetStatusWnd(); }
  void SetData(CVxkDataGroup group) override;
  void DestroyWindow() override;
  void MoveWindow(const QRect& rect) override;

  QWidget* GetStatusWnd() { return m_pStatusDlg ? m_pStatusDlg->GetWnd() : nullptr; }
  void SetView(int nView);
  // Modes: 0 a live value, 1 the refresh of Show, 2 of SetView, 3 after a group change.
  BOOL OnData(const CVxkData& item, int nMode);
  void Refresh(int nMode);
  void SelectGroup(int nGroup, int nView, BOOL bNoRefresh);
  void RefreshButtons(int nView);
  void OnBatGroup(int n);  // commands 28035..28044
  HWND Handle() const;
  float GetAdjustK(int nParaId) const { return m_scales.Factor(nParaId); }
  // The board tooltip's text at the given local time.
  std::string BoardTooltipHtml(const QTime& t) const;

  // What the tests read.
  int m_nTypeID = 0;
  int m_nUserID = 0;
  int m_bInitDialog = 0;
  int m_nDevID = 0;
  int m_nView = 0;
  int m_nBatCount = 0;
  int m_nGroupCount = 0;
  int m_nCurGroup = 1;
  std::map<int, tagBATGROUP> m_mapGroup;
  std::array<DWORD, plugcore::kPresenceWords> m_nParamBits{};
  std::string m_strDevName, m_strAreaName, m_strIP;
  std::string m_strInstall, m_strTotal, m_strGroups;
  CVxDB* DB() const { return m_pDB.get(); }
  plugcore::CPlugMsgClient* Client() const { return m_pMsgClient.get(); }
  CGroupButton* Button(int n) const { return n >= 1 && n <= 10 ? m_buttons[n - 1] : nullptr; }
  // Lamp pictures: 0 green, 1 red, 2 grey; the board's 28008 and 28009.
  enum Lamp { kGreen, kRed, kGray };
  Lamp LampState(UINT id) const;
  UINT BoardBitmap() const { return m_nBoardBitmap; }
  QLabel* Control(UINT id) const;
  CBatStatusDlg* StatusPage() const { return m_pStatusDlg; }
  CDevCurveDlg* CurvePage() const { return m_pDevCurveDlg; }
  CDevListDlg* ListPage() const { return m_pDevListDlg; }
  CDevInfoDlg* InfoPage() const { return m_pDevInfoDlg; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void WatchLine(int level, const char* text) const;
  bool CreatePages();
  void LayOut();
  void ResetDisplay();
  void LoadDeviceHeader();
  void LoadPage(int nDevID, int nView);
  BOOL ForwardToView(int nParaId, const CVxkData& item, int nMode);
  void SetHeaderItem(int nParaId, const CVxkData& item, int nMode);
  void SetGroupItem(int nParaId, const CVxkData& item);
  void RebuildLayout();
  void SetLamp(UINT id, short value);
  void SetBoardLamp(short value);
  void PaintButton(int n, bool marked);
  int Scaled(int nParaId, const CVxkData& item) const;

  PlugDlgEnv m_env;
  vxgui::WindowBridge* m_bridge = nullptr;
  std::unique_ptr<CVxDB> m_pDB;
  std::unique_ptr<plugcore::CPlugMsgClient> m_pMsgClient;
  plugcore::CScaleTable m_scales;
  std::unique_ptr<plugcore::CSignalBoardData> m_pBoard;
  CBatStatusDlg* m_pStatusDlg = nullptr;
  CDevCurveDlg* m_pDevCurveDlg = nullptr;
  CDevListDlg* m_pDevListDlg = nullptr;
  CDevInfoDlg* m_pDevInfoDlg = nullptr;
  std::array<CGroupButton*, 10> m_buttons{};
  std::map<UINT, QLabel*> m_controls;
  QFrame* m_line = nullptr;
  QFrame* m_separator = nullptr;
  CPPToolTip* m_tooltip = nullptr;
  QPixmap m_lamps[3];
  std::map<UINT, Lamp> m_lampState;
  UINT m_nBoardBitmap = 28009;
  std::string m_labelInstall, m_labelTotal, m_labelGroups;
  std::recursive_mutex m_lock;
  bool m_bClosing = false;
};

plugcore::WtxStatusParams StatusParams();

}  // namespace WtxBattery

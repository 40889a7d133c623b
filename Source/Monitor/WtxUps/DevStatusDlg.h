// The single-phase status page: an animated picture of the UPS state chosen from its
// status words, gauges, a capacity bar, numeric displays, six lamps, the signal-board
// picture with its tooltip and the self-test and turn-off buttons. Its window is the
// plug-in's status window.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PlugCore/BoardValues.h"
#include "UpsCommands.h"
#include "UpsPages.h"
#include "VxPlatform/Window.h"

class CAGauge;
class CPPToolTip;
class CLED;
class CNumLED;
class CPictureEx;
class CSlider;
class QLabel;
namespace vxgui {
class WindowBridge;
}  // namespace vxgui

namespace WtxUps {

struct StatusClock {
  // The local time of the tooltip; empty: the real clock.
  std::function<std::tm()> now;
};

class CDevStatusDlg : public CStatusPageBase {
 public:
  CDevStatusDlg(QWidget* parent, const PageContext& ctx, StatusClock clock = {});
  ~CDevStatusDlg() override;

  void ShowPage(int nCmdShow) override;
  void SetDevice(int nUserID, int nDevID, const std::string& name, const DWORD* pPresence) override;
  // A support word arrived: the instruments and the flag list follow the words.
  void UpdatePresence(const DWORD* pPresence) override;
  void OnDeviceData(int nParaId, const CVxkData& value) override;
  void SetBatteryRating(float fRating) override;

  void ResetPage();
  void InitTexts();
  int GetStatusFlag(int nParaId) const;
  void SetStatusFlag(int nParaId, int nValue);
  void ChangStatus(short nValue, UINT nParaId, BOOL bOnlyEvaluate);
  BOOL SetGifStatus(int nState);
  int CalcBatCapacity(float fBatVol, float fRateVol, int nUpsType) const;
  void UpdateBypassText();
  float GetAdjust(int nParaId) const;
  // The tooltip of the signal-board picture; empty while the picture is hidden.
  std::string TooltipText() const;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  HWND Handle() const;

  // What the tests read.
  int GifStatus() const { return nGifStatus; }
  int GifLoads() const { return m_nGifLoads; }
  int UpsType() const { return m_nUPSType; }
  float BatteryVoltage() const { return BatVol; }
  float BatteryRating() const { return BatRateVol; }
  int CapacitySource() const { return m_nCapacitySource; }
  int UserID() const { return m_nUserID; }
  const std::vector<std::pair<int, int>>& Flags() const { return m_flags; }
  // The commands of the page's buttons and of the monitor's messages.
  CUpsCommander& Commander() { return m_cmd; }

  static constexpr const char* kGifFiles[13] = {
      "Gif_one\\ups_online.gif",          "Gif_one\\ups_bypass.gif",          "Gif_one\\ups_ac_fail.gif",
      "Gif_one\\ups_stop.gif",            "Gif_one\\ups_power.gif",           "Gif_one\\ups_unknow.gif",
      "Gif_one\\ups_dis.gif",             "Gif_one\\ups_mothball_power.gif",  "Gif_one\\ups_mothball_acfail.gif",
      "Gif_one\\ups_mothball_bypass.gif", "Gif_one\\ups_mothball_stop.gif",   "Gif_one\\ups_bypass1.gif",
      "Gif_one\\ups_online1.gif"};

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Shows or hides the controls of the given ids.
  void Show(std::initializer_list<int> ids, bool show);
  bool Present(int p) const;
  // The instruments by the words; the flag list rebuilt, each flag taken from
  // `keep` or the cache (a rebuild of a shown device) or at its start value.
  void ApplyPresence(bool keepFlags);
  void SetLamp(int nParaId, int nValue);
  void LoadLamp(int lampId, int nValue);
  void SetBoardPicture(int bitmap);
  void SetEnabledByUser();
  void LayOut();
  void WatchLine(int level, const std::string& text) const;
  QWidget* Ctrl(int id) const;
  QLabel* Text(int id) const;

  const plugcore::CScaleTable* m_pScales;
  plugcore::CPlugMsgClient* m_pMsgClient;
  CVxDB* m_pDB;
  StatusClock m_clock;
  vxgui::WindowBridge* m_bridge = nullptr;
  CPPToolTip* m_pTip = nullptr;
  plugcore::CBoardValues* m_pBoard = nullptr;

  CPictureEx* m_pPicture = nullptr;
  std::array<CAGauge*, 4> m_gauges{};  // 3034, 3038, 3033, 3039
  CSlider* m_pBar = nullptr;
  std::array<CNumLED*, 6> m_leds{};  // 1119, 1110, 1111, 1114, 1112, 1115
  CLED* m_pTestLed = nullptr;
  CLED* m_pShutLed = nullptr;
  std::array<CPictureEx*, 6> m_lamps{};  // 9008, 9009, 9007, 9011, 9017, 9019
  QLabel* m_pBoardPic = nullptr;
  // Bitmaps 28008 and 28009, loaded once.
  QPixmap m_boardNormal, m_boardAlarm;

  const DWORD* m_pPresence = nullptr;
  int m_nDevID = -1;
  std::string m_strDevName;
  int m_nUserID = 0;
  int m_nUPSType = 0;
  float BatVol = 0;
  float BatRateVol = 12.0f;
  float m_fInVol = 0, m_fOutVol = 0;
  int m_nCapacitySource = 0;
  int nGifStatus = 0;
  int m_nGifLoads = 0;
  // (status word, value) in the order of the rule table's inputs.
  std::vector<std::pair<int, int>> m_flags;
  bool m_bInit = false;
  int m_nSignalExe = 0;
  int m_nTestCtrl = 0, m_nShutCtrl = 0;
  std::array<std::string, 3> m_bypassTexts;
  CUpsCommander m_cmd{"Wtx_UPS.dll"};
};

}  // namespace WtxUps

// The three-phase status page: input, output, battery and environment displays, the
// state picture between the input and output lines, the status lamps, the test and
// turn-off LEDs and the signal-board picture with its tooltip. It is the plug-in's
// status window: the monitor's control messages reach it through its bridge.
#pragma once

#include <QPixmap>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PlugCore/BoardValues.h"
#include "UpsCommands.h"
#include "UpsPages.h"
#include "VxPlatform/Window.h"

class CLED;
class CNumLED;
class CPictureEx;
class CPPToolTip;
class QLabel;
namespace vxgui {
class WindowBridge;
}

namespace WtxUps {

// Lamp images.
enum LampState { kLampNormal = 0, kLampFault = 1, kLampUnknown = 2 };

// The seventeen status flags in their order, with their start values.
using StatusFlags = std::vector<std::pair<int, int>>;
StatusFlags StartFlags();
int FlagValue(const StatusFlags& flags, int id);
// The picture state 1..7 the flags ask for.
int PictureState(const StatusFlags& flags);
// The states of the six lines (0 running, 1 stopped).
std::array<int, 6> LineStates(const StatusFlags& flags);
// Lamp and string-resource text of parameters 46 and 77 (rounded value).
std::pair<LampState, const char*> SourceLamp(int value);
std::pair<LampState, const char*> SyncLamp(int value);
// 46 and 77: a nonzero value scaled, + 0.05, cut.
int RoundedState(long raw, float factor);
// The normal, fault and unknown lamp bitmaps: delivered files, else the built-in ones.
void LoadLampImages(QPixmap (&img)[3]);

class UPSStatusDlg : public CStatusPageBase {
 public:
  UPSStatusDlg(QWidget* parent, const PageContext& ctx);
  ~UPSStatusDlg() override;

  void SetMsgClient(plugcore::CPlugMsgClient* client) { m_cmd.m_pClient = client; }
  void ShowPage(int nCmdShow) override;
  void UpdatePresence(int nPhaseIn, int nPhaseOut, const DWORD* pPresence) override;
  void SetDevice(int nUserID, int nDevID, const std::string& name, const DWORD* pPresence) override;
  void OnDeviceData(int nParaId, const CVxkData& value) override;
  void SetStatusFlag(short nValue, int nFlagID);
  void ChangStatus();
  void SetGifStatus(int nState);
  void SetLine();
  void ResetLamps();
  // The tooltip's text for the board picture; empty elsewhere or while it is hidden.
  std::string TooltipText() const;
  // The bridge's message handling (9084, 9094, 9104, 9114, WM_CLOSE).
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  HWND Handle() const;

  // Hour, minute and second of the tooltip; empty: the local time.
  std::function<void(int&, int&, int&)> clock;
  CUpsCommander& Commander() { return m_cmd; }
  int CurrentState() const { return m_nCurStatus; }
  int Line(int i) const { return m_nLine[size_t(i)]; }
  int LampOf(int id) const;
  const StatusFlags& Flags() const { return m_flags; }
  CPPToolTip* ToolTip() const { return m_tooltip; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Build();
  void LoadImages();
  void LayOut();
  void Display(int id, const char* format, double v);
  void SetLamp(int id, LampState state);
  void SetLedColor(short v);
  void EnableLeds();
  bool Present(int p) const;
  void Show(int id, bool on);
  void Watch400(const char* text);

  Variant m_variant;
  const plugcore::CScaleTable* m_pScales;
  CUpsCommander m_cmd{"Wtx_ThreeUPS.dll"};
  vxgui::WindowBridge* m_bridge = nullptr;
  std::map<int, QWidget*> m_ctl;
  std::map<int, CNumLED*> m_num;
  std::map<int, QLabel*> m_lamp;
  std::map<int, int> m_lampState;
  CPictureEx* m_picture = nullptr;
  CLED* m_ledTest = nullptr;
  CLED* m_ledOff = nullptr;
  CPPToolTip* m_tooltip = nullptr;
  std::unique_ptr<plugcore::CBoardValues> m_board;
  StatusFlags m_flags;
  int m_nCurStatus = 0;
  std::array<int, 6> m_nLine{-1, -1, -1, -1, -1, -1};
  int m_nPhaseIn = 0, m_nPhaseOut = 0;
  const DWORD* m_pPresence = nullptr;
  int m_nControlShut = 0, m_nControlTest = 0;
  bool m_bInit = false;
  QPixmap m_img[3], m_line[2], m_unit, m_board0, m_board1;
};

}  // namespace WtxUps

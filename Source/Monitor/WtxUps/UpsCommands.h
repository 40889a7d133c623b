// The control commands of the UPS status pages: the four dialogs, the groups of
// control values (kind 4) they become, the system-log memos, and the frame both
// status pages run them through.
#pragma once

#include <QDialog>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "VxData.h"
#include "VxPlatform/Window.h"

class CVxDB;
class QButtonGroup;
class QComboBox;
class QLineEdit;
namespace plugcore {
class CPlugMsgClient;
}
namespace vxgui {
class CSpinButtonCtrl;
}

namespace WtxUps {

// Codes of the control values.
enum : UINT {
  CTRL_SELFTEST = 1,
  CTRL_TURNOFF = 2,
  CTRL_OFFDELAY = 3,
  CTRL_RESTART = 4,
  CTRL_OBJECT = 0x8000,
  CTRL_NUMBER = 0x8001,
  CTRL_TIME = 0x8002,
  CTRL_LEVEL = 0x8003,
};

// One command: its control values in the order they are sent.
using CommandItems = std::vector<std::pair<UINT, long>>;

// Self-test modes 0 ten seconds, 1 until battery low, 2 minutes, 3 cancel.
CommandItems SelfTestItems(int mode, int minutes);
// Turn-off modes 0 turn off, 1 turn off and restart, 2 cancel.
CommandItems TurnOffItems(int mode, int offMinutes, int delayMinutes, int restartMinutes);
CommandItems SignalItems(int number, int seconds, int level);
CommandItems AirCondItems(int choice);
// Long values addressed to the device (its number taken modulo 4096).
CVxkDataGroup BuildCommandGroup(int nDevID, const CommandItems& items);

// The memo keys of the log rows; empty for a mode that sends nothing. A minute mode
// that sends 0 is a cancel for the adapter, so its row says so.
std::string SelfTestMemoKey(int mode, int minutes);
std::string TurnOffMemoKey(int mode, int offMinutes);
// The translated key with the name for %s and the numbers for each %d in turn. A
// translation whose conversions differ from the key's is not used: the key is.
std::string FillMemo(const char* key, const std::string& name, std::initializer_list<int> numbers);

class CSelfTestDlg : public QDialog {
 public:
  explicit CSelfTestDlg(QWidget* parent = nullptr);
  int m_nMode = 0;
  short m_nMinutes = 0;
  void accept() override;

 private:
  void OnMode(int mode);
  QButtonGroup* m_modes;
  QLineEdit* m_edit;
  vxgui::CSpinButtonCtrl* m_spin;
};

class CTurnOffDlg : public QDialog {
 public:
  explicit CTurnOffDlg(QWidget* parent = nullptr);
  int m_nMode = 0;
  short m_nOffMinutes = 0, m_nDelayMinutes = 0, m_nRestartMinutes = 0;
  void accept() override;

 private:
  void OnMode(int mode);
  QButtonGroup* m_modes;
  QLineEdit* m_edits[3];
};

class CSignalCtrlDlg : public QDialog {
 public:
  explicit CSignalCtrlDlg(QWidget* parent = nullptr);
  // Before the dialog is run: the list is read from the board's outputs (flag 1) or
  // from the adapter's relays.
  void SetInfo(CVxDB* pDB, int nDevID, int nSignalExe);
  int m_nLevel = 0;
  short m_nTime = 0;
  int m_nNumber = -1;
  void accept() override;
  QComboBox* Outputs() const { return m_combo; }

 private:
  QComboBox* m_combo;
  QLineEdit* m_edit;
  QButtonGroup* m_levels;
};

class CAirCondDlg : public QDialog {
 public:
  explicit CAirCondDlg(QWidget* parent = nullptr);
  int m_nSwitch = 0;
  void accept() override;

 private:
  QButtonGroup* m_choice;
};

// What a status page hands its commands; the page keeps the fields current.
class CUpsCommander {
 public:
  explicit CUpsCommander(const char* module) : m_module(module) {}
  CVxDB* m_pDB = nullptr;
  plugcore::CPlugMsgClient* m_pClient = nullptr;
  int m_nDevID = -1;
  std::string m_strDevName;
  int m_nUserID = 0;
  int m_nSignalExe = 0;
  // Runs a dialog modally; empty: exec(). Tests fill the fields and accept.
  std::function<int(QDialog&)> runDialog;

  // Each acts only for a logged-in operator.
  void OnSelfTest();
  void OnTurnOff();
  void OnSignalControl();
  void OnAirCondition();
  // 9084, 9094, 9104 with wParam 0 and 9114; false for any other message.
  bool OnPlugMessage(UINT message, WPARAM wParam);

 private:
  int Run(QDialog& dlg);
  // Sends the group and, with a memo, writes the log row; false without a client.
  bool Send(const CommandItems& items, const std::string& memo);
  const char* m_module;
};

}  // namespace WtxUps

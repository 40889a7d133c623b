// The client's settings window: the watched adapters, the managing server and the
// shutdown settings. It owns the client's work: the crisis channel engine and library,
// the configuration socket, the adapter socket, the tray icon and the timers.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "ClientConfig.h"
#include "ClientLink.h"
#include "ClientTiming.h"
#include "CrisisAggregate.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class CIPAddressCtrl;
class CClientTray;
class CGradientButton;
namespace vxgui {
class WindowBridge;
}

class CClientMainDlg : public QDialog {
 public:
  enum : UINT_PTR { TIMER_QUERY = 1, TIMER_REPORT = 4, TIMER_TRAY = 5 };

  explicit CClientMainDlg(const ClientTiming& timing = {}, QWidget* parent = nullptr);
  ~CClientMainDlg() override;

  // Loads the settings and starts the client's work (the window stays hidden unless
  // there is no notification area).
  void Initialize();
  // The commands of the tray menu and the buttons.
  void OnCommand(UINT id);
  // "ok": false when a value was refused or the settings could not be saved; the
  // window then stays open with what was typed.
  bool OnOk();
  void OnCancel();
  void OnAdd();
  void OnDelete();
  void OnEdit();
  void OnSelectEntry();
  // Stops the client's work in its order (leave datagram first when managed).
  void TearDown();

  HWND Handle() const;
  bool HasTray() const { return m_bTrayShown; }
  bool IsManaged() const { return m_Config.managed != 0; }
  const CClientConfig& Config() const { return m_Config; }
  const std::vector<std::string>& StoredList() const { return m_List; }
  CClientTray* Tray() const { return m_pTray.get(); }
  CServSocket* ConfigSocket() const { return m_pServ.get(); }
  CUpsSocket* AdapterSocket() const { return m_pUps.get(); }
  QWidget* Control(int id) const;
  CClientCrisis* Crisis() const { return m_pCrisis.get(); }
  // Tests: called with the crisis library object before it is initialised.
  void SetCrisisHook(std::function<void(CVxCrisis&)> hook) { m_CrisisHook = std::move(hook); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void BuildControls();
  void ShowValues();
  void EnableByChecks();
  void HideWindow();
  void StartCrisis();
  void StartConfigSocket();
  void StartAdapterWatch();
  void OnPowerEvent(WPARAM wParam);
  void OnSettingsSaved();
  void SendOnWindowEngine(const CVxkDataGroup& group);
  void ShowAbout();
  void ViewSavedFiles();
  void Exit();
  void UpdateAddButton();

  ClientTiming m_Timing;
  std::function<void(CVxCrisis&)> m_CrisisHook;
  std::string m_strIni;
  CClientConfig m_Config;
  std::vector<std::string> m_List;  // the list as edited, taken over by "ok"
  CCrisisAggregate m_Aggregate;
  bool m_bHidden = true;
  bool m_bTrayShown = false;
  bool m_bAboutOpen = false;
  bool m_bTornDown = false;

  vxgui::WindowBridge* m_pBridge = nullptr;
  std::unique_ptr<CClientCrisisEngine> m_pEngine;
  std::unique_ptr<CClientCrisis> m_pCrisis;
  std::unique_ptr<CServSocket> m_pServ;
  std::unique_ptr<CUpsSocket> m_pUps;
  std::unique_ptr<CClientTray> m_pTray;

  CIPAddressCtrl* m_pServerIp = nullptr;
  CIPAddressCtrl* m_pEntryIp = nullptr;
  QCheckBox *m_pManaged = nullptr, *m_pAc = nullptr, *m_pBat = nullptr, *m_pUpsOff = nullptr, *m_pAutoSave = nullptr;
  QLineEdit *m_pAcDelay = nullptr, *m_pBatDelay = nullptr, *m_pUpsOffDelay = nullptr;
  QRadioButton *m_pPowerOff = nullptr, *m_pSleep = nullptr;
  QListWidget* m_pList = nullptr;
  CGradientButton *m_pAdd = nullptr, *m_pDelete = nullptr, *m_pEdit = nullptr;
};

// The client's background colour and black text, for the whole application.
void ApplyClientPalette();
// The same colours on one window.
void ApplyClientBackground(QWidget* window);

// The port probe's window: link, operation and container file, the optional clock and
// MAC steps, and a log of the engine's reports, newest first. Controls carry their
// template ids as object names.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <cstdint>
#include <memory>
#include <string>

#include "ProbeCom.h"
#include "VxGUI/WindowBridge.h"

class QComboBox;
class QCheckBox;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class CIPAddressCtrl;

// The container path edit: takes the first dropped local file that is a regular file.
class CDragFileEdit : public QLineEdit {
 public:
  explicit CDragFileEdit(QWidget* parent = nullptr);
  // The names of one drop, in order. True when one was taken.
  bool OnDropFiles(const QStringList& names);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

// The about box (template 100).
class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

class CPortProbeDlg : public QDialog {
 public:
  enum : int {
    IDC_LOG = 1003,
    IDC_CLS = 1005,
    IDC_PARAM = 1006,
    IDC_EXEC = 1008,
    IDC_BROWSE = 1009,
    IDC_PROGRESS = 1010,
    IDC_LINK = 1011,
    IDC_BAUD = 1012,
    IDC_ADDRESS = 1013,
    IDC_OPERATION = 1014,
    IDC_MAC = 1015,
    IDC_SET_MAC = 1016,
    IDC_SET_DATETIME = 1017,
    IDC_EXIT = 1,
    IDC_CANCEL = 2,
    ID_LANGUAGE_CHINESE = 32773,
    ID_LANGUAGE_ENGLISH = 32775,
    IDM_ABOUTBOX = 16,
  };

  struct Environment {
    probe::ProbeComEnvironment engine;  // given to every engine
    std::string keysFolder;             // where ProbeKeys.ini is; empty: the program folder
  };

  explicit CPortProbeDlg(Environment environment = {}, QWidget* parent = nullptr);
  ~CPortProbeDlg() override;

  void SetLanguage(const std::string& name);
  // Keeps the entries whose indexes the text selects ("2,4", "0-2"), each with its
  // former index as its data.
  static void KeepComboItems(QComboBox* list, const std::string& text);
  // The log text of a report, empty when it has none.
  std::string FormatReport(const probe::ProbeCmdRecord& record);
  void AppendLog(const std::string& text);
  std::string LogText() const { return m_strLog; }

  void OnExec();
  void OnCls();
  void OnBrowse();
  void OnOK();  // EXIT: saves the settings and closes
  void OnLinkChanged();
  void OnSysCommand(int id);
  void reject() override;  // Esc and the hidden Cancel: close without saving
  bool HasEngine() const { return m_pEngine != nullptr; }
  HWND Handle() const { return m_pBridge->Handle(); }
  std::string IniPath() const { return m_strIni; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void OnComDataReady(const probe::ProbeCmdRecord& record);
  void OnTimer();
  void BuildControls();
  void BuildMenu();
  void LoadSettings();
  std::string MacText() const;
  void SetBusy(bool busy);
  void DeleteEngine();
  bool ReadablePath(const std::string& path) const;

  Environment m_env;
  std::string m_strIni;
  std::string m_strLog;
  std::string m_strLanguage;
  probe::ProbeLinkSettings m_link;
  uint64_t m_nMacCounter = 0;
  std::unique_ptr<CProbeCom> m_pEngine;
  vxgui::WindowBridge* m_pBridge = nullptr;

  QMenuBar* m_pMenu = nullptr;
  QPlainTextEdit* m_pLog = nullptr;
  QCheckBox* m_pSetMac = nullptr;
  QLineEdit* m_pMac = nullptr;
  QCheckBox* m_pSetDatetime = nullptr;
  QComboBox* m_pLink = nullptr;
  QComboBox* m_pBaud = nullptr;
  CIPAddressCtrl* m_pAddress = nullptr;
  QPushButton* m_pCls = nullptr;
  QPushButton* m_pExit = nullptr;
  QPushButton* m_pExec = nullptr;
  QComboBox* m_pOperation = nullptr;
  CDragFileEdit* m_pParam = nullptr;
  QPushButton* m_pBrowse = nullptr;
  QProgressBar* m_pProgress = nullptr;
};

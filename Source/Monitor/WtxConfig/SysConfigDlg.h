// The monitor's system settings dialog: six pages on a tab control. It loads the
// alarm outputs, ports and channel settings from WattloreSE.ini and the environment
// limits from the database; OK checks, writes the file, rewrites changed limits, tells
// the main window of changed client ports and sends every changed setting to the
// service as one group. Reset shows default.ini without saving.
#pragma once

#include <QDialog>
#include <string>

#include "ISysConfigDialog.h"
#include "VxPlatform/WinTypes.h"
#include "WtxPageKit/SendNotice.h"

class CVxDB;
class CBasicPage;
class CPagerPage;
class CSmsPage;
class CEmailPage;
class CVoicePage;
class CWarnDefinePage;
class QTabWidget;

class CSysConfigDlg : public QDialog, public ISysConfigDialog {
 public:
  enum : int { IDD = 24000, IDC_TAB = 24000, IDC_BUTTON_REVERT = 24050 };
  enum : int { PAGE_BASIC = 1, PAGE_PAGER, PAGE_SMS, PAGE_VOICE, PAGE_EMAIL, PAGE_DEFINE };

  explicit CSysConfigDlg(QWidget* pParent = nullptr);
  ~CSysConfigDlg() override;

  void SetInfo(CVxDB* pDB) { m_pDB = pDB; }
  void SetDB(CVxDB* pDB) override { SetInfo(pDB); }
  int DoModal() override;

  BOOL OnInitDialog();
  void OnOK();
  void OnCancel();
  BOOL DestroyWindow();
  // Binds the tab control 24000.
  void DoDataExchange();
  void InitTab();
  void InsertTabItem(QTabWidget* pTab, QWidget* pPage, int nIndex, const std::string& strCaption, int nImage);
  void OnSelchangeTab(int nIndex);
  void OnButtonRevert();
  int InitData(int nPage, const std::string& strIniFile);
  // 1 when saved, 0 when the input was refused or the file could not be written.
  int SaveData();
  // 1 when the file took the value.
  BOOL WritePrivateProfileInt(const char* section, const char* key, int value, const char* file);
  void DeleteWindow();

  QTabWidget* m_tab = nullptr;
  CBasicPage* m_pBasicPage = nullptr;
  CPagerPage* m_pPagerPage = nullptr;
  CSmsPage* m_pSmsPage = nullptr;
  CEmailPage* m_pEmailPage = nullptr;
  CVoicePage* m_pVoicePage = nullptr;
  CWarnDefinePage* m_pWarnDefinePage = nullptr;
  CVxDB* m_pDB = nullptr;  // the monitor's; not owned
  // Lower humidity (991), lower temperature (992), upper humidity (993), upper
  // temperature (994), in display units.
  float m_fEnviLimit[4] = {0, 0, 0, 0};
  QWidget* m_pCurPage = nullptr;
  int m_nCurTab = 0;
  wtxkit::NoticeEngine m_pSentMsg;  // the dialog's own engine, owned
  int m_bRevert = 0;

  // The settings as the file held them at opening; -1 and "" until loaded. The
  // passwords in clear, with the stored form beside them.
  struct LoadValues {
    int nBpCom = -1, nByGSM = -1, nGsmCom = -1, nBaud = -1, nVoiceCom = -1, bConfirm = -1, bIsURL = -1,
        bIsDefaul = -1;
    std::string strSmsCenter, strGateWay, strLoginUser, strLoginPass, strLoginExt, strSmtp, strSendMailBox, strUser,
        strPass;
    std::string strLoginPassStored, strPassStored;
    int bIsEmail = -1, bIsBp = -1, bIsSms = -1, bIsVoice = -1, bIsWarnWnd = -1, nPort = -1, nServePort = -1,
        nClientPort = -1, bIsNetSend = -1, bIsSound = -1;
  } m_load;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void reject() override;

 private:
  bool WriteSettings(const std::string& file, std::string* loginPass, std::string* pass);
  void UpdateLimits(CVxkDataGroup& group);
  void FitTab();
  bool m_bInit = false;
};

// The monitor's factory: a new dialog, owned by the caller.
extern "C" ISysConfigDialog* CreateSysConfigDlg();

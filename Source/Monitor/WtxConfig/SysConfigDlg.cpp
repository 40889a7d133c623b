#include "SysConfigDlg.h"

#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <cstdio>
#include <new>

#include "BasicPage.h"
#include "ConfigKit.h"
#include "MonitorIds.h"
#include "ReceiverPages.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/MainWindow.h"
#include "VxGUI/Prompt.h"
#include "VxLMsg.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/Window.h"
#include "VxSecret/VxSecret.h"
#include "VxSettings/CommonUtil.h"
#include "VxSettings/RegSetting.h"
#include "VxSettings/WriteTrace.h"
#include "WarnDefinePage.h"
#include "WtxConfigModule.h"

using namespace wtxconfig;

namespace {

// Settings notices, device 0 and kind 0xF.
enum : UINT {
  MSGID_SET_WARNWND = 0x1020,
  MSGID_SET_SOUND = 0x1021,
  MSGID_SET_NETSEND = 0x1022,
  MSGID_SET_BP = 0x1023,
  MSGID_SET_SMS = 0x1024,
  MSGID_SET_EMAIL = 0x1025,
  MSGID_SET_VOICE = 0x1026,
  MSGID_SET_BPCOM = 0x1027,
  MSGID_SET_BYGSM = 0x1028,
  MSGID_SET_GSMCOM = 0x1029,
  MSGID_SET_BAUD = 0x102A,
  MSGID_SET_SMSCENTER = 0x102B,
  MSGID_SET_GATEWAY = 0x1030,
  MSGID_SET_LOGINUSER = 0x1031,
  MSGID_SET_LOGINPASS = 0x1032,
  MSGID_SET_LOGINEXT = 0x1033,
  MSGID_SET_SMTP = 0x1034,
  MSGID_SET_MAILBOX = 0x1035,
  MSGID_SET_CONFIRM = 0x1036,
  MSGID_SET_MAILUSER = 0x1037,
  MSGID_SET_MAILPASS = 0x1038,
  MSGID_SET_MODEMNUM = 0x1039,
  MSGID_RESET_EMAIL = 0x103B,
  MSGID_RESET_SMS = 0x103C,
  MSGID_RESET_BP = 0x103D,
  MSGID_SET_SMSFLAG = 0x103E,
  MSGID_NET_PORT = 0x103F,
  MSGID_RESET_VOICE = 0x1049,
  MSGID_ENVI_LIMIT1 = 0x1060,
  MSGID_ENVI_LIMIT2 = 0x1061,
  MSGID_ENVI_LIMIT3 = 0x1062,
  MSGID_ENVI_LIMIT4 = 0x1063,
};

constexpr const char* kIniName = "WattloreSE.ini";
constexpr const char* kDefaultIniName = "default.ini";
// Buffer sizes of the texts, as the readers of the keys use them.
constexpr size_t kCenterBuffer = 30, kTextBuffer = 80;

// The definitions of the environment limits in m_fEnviLimit's order, their
// counterparts, and the notice of each.
constexpr int kLimitDefine[4] = {991, 992, 993, 994};

std::string AppPath() { return CCommonUtil().GetAppPath(); }

int ReadInt(const std::string& file, const char* section, const char* key, int def) {
  return static_cast<int>(GetPrivateProfileInt(section, key, def, file.c_str()));
}

// A stored password, read whole: a cut would break its protected form.
void ReadSecret(const std::string& file, const char* section, const char* key, std::string& clear,
                std::string& stored) {
  stored = vxp::ini::ReadString(file, section, key);
  std::string error;
  auto value = UnprotectSecret(stored, &error);
  if (!value) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("[%s] %s cannot be read: %s", section, key, error.c_str());
  }
  clear = value ? *value : std::string();
}

}  // namespace

CSysConfigDlg::CSysConfigDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  CTemplate t(this);
  t.Size(318, 262);
  m_tab = t.Place(new QTabWidget(this), IDC_TAB, 7, 7, 304, 228);
  auto* revert = t.Button(IDC_BUTTON_REVERT, "恢复", 7, 241);
  auto* ok = t.Button(IDOK, "确定", 199, 241);
  auto* cancel = t.Button(IDCANCEL, "取消", 261, 241);
  connect(revert, &QPushButton::clicked, this, [this] { OnButtonRevert(); });
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(m_tab, &QTabWidget::currentChanged, this, [this](int index) { OnSelchangeTab(index); });
}

CSysConfigDlg::~CSysConfigDlg() { DestroyWindow(); }

int CSysConfigDlg::DoModal() { return exec(); }

void CSysConfigDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && !m_bInit) OnInitDialog();
  QDialog::showEvent(event);
}

void CSysConfigDlg::done(int result) {
  QDialog::done(result);
  DestroyWindow();
}

void CSysConfigDlg::reject() {
  DeleteWindow();
  QDialog::reject();
}

void CSysConfigDlg::DoDataExchange() { m_tab = Ctrl<QTabWidget>(this, IDC_TAB); }

BOOL CSysConfigDlg::OnInitDialog() {
  m_bInit = true;
  DoDataExchange();
  setWindowTitle(QTr("System Setting..."));
  SetCtrlText(this, IDOK, "OK");
  SetCtrlText(this, IDCANCEL, "Cancel");
  SetCtrlText(this, IDC_BUTTON_REVERT, "Reset");

  wtxkit::DeleteEngine(m_pSentMsg);
  CRegSetting reg;
  const std::string channel = reg.GetClientMsgName();
  auto* engine = new (std::nothrow) CVxLMsg;
  if (!engine) {
    WriteTrace(0, "m_pSentMsg = new CVxLMsg ---------------fail!");
    return FALSE;
  }
  // The channel's one size rule, so the table has that size whoever opens it first.
  if (engine->InitEngine(channel.c_str(), {}, nullptr, 0, reg.GetChannelSize(), LMSG_MIN_DATA_SIZE) != 1) {
    WriteTrace(0, "m_pSentMsg->InitEngine(%s,arrID,0,nMaxSize*nMsgSize)-----------fail!", channel.c_str());
    delete engine;
    return FALSE;
  }
  {
    std::lock_guard<std::recursive_mutex> guard(m_pSentMsg.lock);
    m_pSentMsg.engine = engine;
  }

  const char* sql =
      "SELECT t_warncond.wc_value1, t_warncond.wd_id \t\t\tFROM t_param INNER JOIN t_warncond ON t_param.p_index = "
      "t_warncond.p_index \t\twhere (t_param.p_id=127 or t_param.p_id= 128) and t_param.ab_t_id=1 order by "
      "t_warncond.wd_id";
  if (!OpenRows(m_pDB, sql)) return FALSE;
  for (; !m_pDB->IsEof(); m_pDB->MoveNext()) {
    const int wdId = m_pDB->GetIntValue("wd_id");
    for (int i = 0; i < 4; ++i)
      if (wdId == kLimitDefine[i]) m_fEnviLimit[i] = static_cast<float>(m_pDB->GetFloatValue("wc_value1") * 0.01);
  }
  m_bRevert = 0;
  InitTab();
  return TRUE;
}

void CSysConfigDlg::InitTab() {
  const std::string file = AppPath() + kIniName;
  m_load = LoadValues();
  g_nBpComInUse = -1;
  g_nGsmComInUse = -1;
  auto receiverPage = [this](CReceiverPage* page) {
    page->m_pDB = m_pDB;
    page->m_pSentMsg = &m_pSentMsg;
    page->OnInitDialog();
  };
  // The page's caption key, the page and its number for InitData, in tab order.
  m_pBasicPage = new CBasicPage(m_tab);
  m_pBasicPage->OnInitDialog();
  InitData(PAGE_BASIC, file);
  InsertTabItem(m_tab, m_pBasicPage, 0, Tr("Basic Setting"), 0);

  m_pPagerPage = new CPagerPage(m_tab);
  receiverPage(m_pPagerPage);
  InitData(PAGE_PAGER, file);
  InsertTabItem(m_tab, m_pPagerPage, 1, Tr("BP Pager"), 0);

  m_pSmsPage = new CSmsPage(m_tab);
  receiverPage(m_pSmsPage);
  InitData(PAGE_SMS, file);
  InsertTabItem(m_tab, m_pSmsPage, 2, Tr("SMS"), 0);

  m_pVoicePage = new CVoicePage(m_tab);
  receiverPage(m_pVoicePage);
  InitData(PAGE_VOICE, file);
  InsertTabItem(m_tab, m_pVoicePage, 3, Tr("Voice Pager"), 0);

  m_pEmailPage = new CEmailPage(m_tab);
  receiverPage(m_pEmailPage);
  InitData(PAGE_EMAIL, file);
  InsertTabItem(m_tab, m_pEmailPage, 4, Tr("E-mail"), 0);

  m_pWarnDefinePage = new CWarnDefinePage(m_tab);
  m_pWarnDefinePage->m_pDB = m_pDB;
  m_pWarnDefinePage->m_pSentMsg = &m_pSentMsg;
  m_pWarnDefinePage->OnInitDialog();
  InitData(PAGE_DEFINE, file);
  InsertTabItem(m_tab, m_pWarnDefinePage, 5, Tr("Alarm Definition"), 0);

  {
    const QSignalBlocker block(m_tab);
    m_tab->setCurrentIndex(0);
  }
  m_pCurPage = m_pBasicPage;
  m_nCurTab = 0;
  FitTab();
  // Each port list leaves out the other page's port, now that both are loaded.
  m_pPagerPage->RefreshComList();
  m_pSmsPage->RefreshComList();
}

// The tab control grows to its largest page; the buttons stay below it.
void CSysConfigDlg::FitTab() {
  const QSize size = m_tab->sizeHint().expandedTo(m_tab->size());
  m_tab->resize(size);
  const int gap = m_tab->x();
  const int top = m_tab->geometry().bottom() + gap;
  auto* revert = Ctrl(this, IDC_BUTTON_REVERT);
  auto* ok = Ctrl(this, IDOK);
  auto* cancel = Ctrl(this, IDCANCEL);
  const int right = m_tab->geometry().right();
  revert->move(gap, top);
  cancel->move(right + 1 - cancel->width(), top);
  ok->move(cancel->x() - gap - ok->width(), top);
  setFixedSize(right + 1 + gap, top + cancel->height() + gap);
}

void CSysConfigDlg::InsertTabItem(QTabWidget* pTab, QWidget* pPage, int nIndex, const std::string& strCaption,
                                  int nImage) {
  const QSignalBlocker block(pTab);  // the first tab becomes current by InitTab, not by a selection
  pTab->insertTab(nIndex, pPage, Q(strCaption));
  if (nImage) pTab->setCurrentIndex(nIndex);
}

void CSysConfigDlg::OnSelchangeTab(int nIndex) {
  QWidget* page = m_tab->widget(nIndex);
  if (!page) return;
  if (m_pCurPage && m_pCurPage != page) m_pCurPage->setEnabled(false);
  page->setEnabled(true);
  m_pCurPage = page;
  m_nCurTab = nIndex;
  if (page == m_pPagerPage) m_pPagerPage->RefreshComList();
  if (page == m_pSmsPage) m_pSmsPage->RefreshComList();
}

int CSysConfigDlg::InitData(int nPage, const std::string& strIniFile) {
  const std::string& f = strIniFile;
  const bool opening = m_bRevert == 0;
  switch (nPage) {
    case PAGE_BASIC: {
      if (!m_pBasicPage) break;
      const int warnWnd = ReadInt(f, "BASE", "IsWarnWnd", 1);
      const int netSend = ReadInt(f, "BASE", "IsNetSend", 1);
      const int sound = ReadInt(f, "BASE", "IsSound", 1);
      const int port = ReadInt(f, "BASE", "Port", 7001);
      const int servePort = ReadInt(f, "BASE", "Serve_Port", 7002);
      const int clientPort = ReadInt(f, "BASE", "Client_Port", 7003);
      float limits[4];
      if (!opening) {
        limits[0] = static_cast<float>(ReadInt(f, "BASE", "up_Humi", 20));
        limits[1] = static_cast<float>(ReadInt(f, "BASE", "up_Temp", 0));
        limits[2] = static_cast<float>(ReadInt(f, "BASE", "top_Humi", 80));
        limits[3] = static_cast<float>(ReadInt(f, "BASE", "top_Temp", 55));
      } else {
        for (int i = 0; i < 4; ++i) limits[i] = m_fEnviLimit[i];
        m_load.bIsWarnWnd = warnWnd;
        m_load.bIsNetSend = netSend;
        m_load.bIsSound = sound;
        m_load.nPort = port;
        m_load.nServePort = servePort;
        m_load.nClientPort = clientPort;
      }
      m_pBasicPage->SetData(warnWnd, netSend, sound, port, servePort, clientPort, limits);
      break;
    }
    case PAGE_PAGER: {
      if (!m_pPagerPage) break;
      m_pPagerPage->m_bEnable = ReadInt(f, "BP", "IsBp", 0);
      m_pPagerPage->m_nCom = ReadInt(f, "BP", "BpCom", 1);
      g_nBpComInUse = m_pPagerPage->m_bEnable ? m_pPagerPage->m_nCom : 0;
      if (opening) {
        m_load.bIsBp = m_pPagerPage->m_bEnable;
        m_load.nBpCom = m_pPagerPage->m_nCom;
      }
      m_pPagerPage->UpdateControls();
      m_pPagerPage->RefreshComList();
      m_pPagerPage->UpdateData(false);
      break;
    }
    case PAGE_SMS: {
      CSmsPage* p = m_pSmsPage;
      if (!p) break;
      p->m_bEnable = ReadInt(f, "SMS", "IsSms", 0);
      p->m_nByGSM = ReadInt(f, "SMS", "ByGSM", 1);
      p->m_nCom = ReadInt(f, "SMS", "GsmModemCom", 1);
      g_nGsmComInUse = (p->m_bEnable && p->m_nByGSM == 0) ? p->m_nCom : 0;
      p->m_nBaud = ReadInt(f, "SMS", "Baud", 2400);
      p->m_strSmsCenter = ReadIniText(f, "SMS", "SmsCenter", kCenterBuffer);
      p->m_strGateWay = ReadIniText(f, "SMS", "GateWay", kTextBuffer);
      p->m_strLoginUser = ReadIniText(f, "SMS", "LoginUser", kTextBuffer);
      std::string stored;
      ReadSecret(f, "SMS", "LoginPass", p->m_strLoginPass, stored);
      p->m_bIsURL = ReadInt(f, "SMS", "bIsURL", 0);
      p->m_strLoginExt = ReadIniText(f, "SMS", "LoginExt", kTextBuffer);
      p->m_bIsDefaul = ReadInt(f, "SMS", "bIsDefaul", 0);
      if (opening) {
        m_load.bIsSms = p->m_bEnable;
        m_load.nByGSM = p->m_nByGSM;
        m_load.nGsmCom = p->m_nCom;
        m_load.nBaud = p->m_nBaud;
        m_load.strSmsCenter = p->m_strSmsCenter;
        m_load.strGateWay = p->m_strGateWay;
        m_load.strLoginUser = p->m_strLoginUser;
        m_load.strLoginPass = p->m_strLoginPass;
        m_load.strLoginPassStored = stored;
        m_load.bIsURL = p->m_bIsURL;
        m_load.strLoginExt = p->m_strLoginExt;
        m_load.bIsDefaul = p->m_bIsDefaul;
      }
      p->RefreshComList();
      p->ApplyFlags();
      break;
    }
    case PAGE_VOICE: {
      if (!m_pVoicePage) break;
      m_pVoicePage->m_bEnable = ReadInt(f, "Voice", "IsVoice", 0);
      if (opening) {
        m_load.bIsVoice = m_pVoicePage->m_bEnable;
        m_load.nVoiceCom = m_pVoicePage->m_nCom;
      }
      m_pVoicePage->UpdateControls();
      m_pVoicePage->UpdateData(false);
      break;
    }
    case PAGE_EMAIL: {
      CEmailPage* p = m_pEmailPage;
      if (!p) break;
      p->m_bEnable = ReadInt(f, "Email", "IsEmail", 0);
      p->m_strSmtp = ReadIniText(f, "Email", "Smtp", kTextBuffer);
      p->m_strSendMailBox = ReadIniText(f, "Email", "SendMailBox", kTextBuffer);
      p->m_bConfirm = ReadInt(f, "Email", "IsConfirn", 0);
      p->m_strUser = ReadIniText(f, "Email", "User", kTextBuffer);
      std::string stored;
      ReadSecret(f, "Email", "Pass", p->m_strPass, stored);
      p->UpdateControls();
      p->UpdateData(false);
      if (opening) {
        m_load.bIsEmail = p->m_bEnable;
        m_load.strSmtp = p->m_strSmtp;
        m_load.strSendMailBox = p->m_strSendMailBox;
        m_load.bConfirm = p->m_bConfirm;
        m_load.strUser = p->m_strUser;
        m_load.strPass = p->m_strPass;
        m_load.strPassStored = stored;
      }
      break;
    }
    default:
      break;
  }
  return 1;
}

void CSysConfigDlg::OnButtonRevert() {
  if (!m_pBasicPage) return;
  m_bRevert = 1;
  const std::string file = AppPath() + kDefaultIniName;
  for (int page = PAGE_BASIC; page <= PAGE_DEFINE; ++page) InitData(page, file);
  m_pPagerPage->RefreshComList();
  m_pSmsPage->RefreshComList();
}

BOOL CSysConfigDlg::WritePrivateProfileInt(const char* section, const char* key, int value, const char* file) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return ::WritePrivateProfileString(section, key, text, file);
}

namespace {

// The stored form of a password: unchanged, it keeps the form the file held when that
// was protected; otherwise the new value is protected (an empty one stays empty).
std::optional<std::string> StoredSecret(const std::string& clear, const std::string& loadedClear,
                                        const std::string& loadedStored) {
  if (clear == loadedClear && IsProtectedSecret(loadedStored)) return loadedStored;
  if (clear.empty()) return std::string();
  return ProtectSecret(clear);
}

}  // namespace

bool CSysConfigDlg::WriteSettings(const std::string& path, std::string* loginPass, std::string* pass) {
  const char* f = path.c_str();
  auto secretSms = StoredSecret(m_pSmsPage->m_strLoginPass, m_load.strLoginPass, m_load.strLoginPassStored);
  auto secretMail = StoredSecret(m_pEmailPage->m_strPass, m_load.strPass, m_load.strPassStored);
  if (!secretSms || !secretMail) return false;
  *loginPass = *secretSms;
  *pass = *secretMail;
  const CBasicPage& b = *m_pBasicPage;
  const CSmsPage& s = *m_pSmsPage;
  const CEmailPage& e = *m_pEmailPage;
  // Every key the dialog owns, in the order it writes them: an int or a text each.
  struct Key {
    const char *section, *key;
    const int* number;
    const std::string* text;
  };
  const Key keys[] = {{"BASE", "IsWarnWnd", &b.m_bWarnWnd, nullptr},
                      {"BASE", "IsNetSend", &b.m_bNetSend, nullptr},
                      {"BASE", "IsSound", &b.m_bSound, nullptr},
                      {"BASE", "Port", &b.m_nPort, nullptr},
                      {"BASE", "Client_Port", &b.m_nClientPort, nullptr},
                      {"BASE", "Serve_Port", &b.m_nServePort, nullptr},
                      {"BP", "IsBp", &m_pPagerPage->m_bEnable, nullptr},
                      {"BP", "BpCom", &m_pPagerPage->m_nCom, nullptr},
                      {"Voice", "IsVoice", &m_pVoicePage->m_bEnable, nullptr},
                      {"SMS", "IsSms", &s.m_bEnable, nullptr},
                      {"SMS", "ByGSM", &s.m_nByGSM, nullptr},
                      {"SMS", "GsmModemCom", &s.m_nCom, nullptr},
                      {"SMS", "Baud", &s.m_nBaud, nullptr},
                      {"SMS", "SmsCenter", nullptr, &s.m_strSmsCenter},
                      {"SMS", "GateWay", nullptr, &s.m_strGateWay},
                      {"SMS", "LoginUser", nullptr, &s.m_strLoginUser},
                      {"SMS", "LoginPass", nullptr, loginPass},
                      {"SMS", "bIsURL", &s.m_bIsURL, nullptr},
                      {"SMS", "LoginExt", nullptr, &s.m_strLoginExt},
                      {"SMS", "bIsDefaul", &s.m_bIsDefaul, nullptr},
                      {"Email", "IsEmail", &e.m_bEnable, nullptr},
                      {"Email", "Smtp", nullptr, &e.m_strSmtp},
                      {"Email", "SendMailBox", nullptr, &e.m_strSendMailBox},
                      {"Email", "IsConfirn", &e.m_bConfirm, nullptr},
                      {"Email", "User", nullptr, &e.m_strUser},
                      {"Email", "Pass", nullptr, pass}};
  for (const Key& k : keys) {
    const BOOL ok = k.number ? WritePrivateProfileInt(k.section, k.key, *k.number, f)
                             : ::WritePrivateProfileString(k.section, k.key, k.text->c_str(), f);
    if (!ok) return false;
  }
  return true;
}

int CSysConfigDlg::SaveData() {
  if (!m_pBasicPage || !m_pPagerPage || !m_pSmsPage || !m_pVoicePage || !m_pEmailPage) return 0;
  if (!m_pBasicPage->CheckData()) return 0;
  // Every page is read before anything is written, so a value that does not read
  // leaves the file as it was.
  if (!m_pPagerPage->UpdateData(true) || !m_pSmsPage->ReadFlags() || !m_pVoicePage->UpdateData(true) ||
      !m_pEmailPage->UpdateData(true))
    return 0;
  const CBasicPage& b = *m_pBasicPage;
  const CPagerPage& bp = *m_pPagerPage;
  const CSmsPage& s = *m_pSmsPage;
  const CVoicePage& v = *m_pVoicePage;
  const CEmailPage& e = *m_pEmailPage;
  if (bp.m_bEnable && s.m_bEnable && bp.m_nCom == s.m_nCom) {
    vxgui::MessageBox(Tr("Communication port has already been used!"), Tr("system information").c_str(),
                      MB_ICONEXCLAMATION);
    return 0;
  }

  const std::string path = AppPath() + kIniName;
  std::string loginPass, pass;  // as stored: these forms travel on the channel
  if (!WriteSettings(path, &loginPass, &pass)) {
    char text[1024];
    std::snprintf(text, sizeof text, Tr("Save files:%s-->Fail！").c_str(), path.c_str());
    WriteTrace(0, "%s", text);
    vxgui::MessageBox(text, Tr("system information").c_str(), MB_ICONEXCLAMATION);
    return 0;
  }

  if (HWND main = vxgui::MainWindowHandle()) {
    if (b.m_nServePort != m_load.nServePort)
      SendMessage(main, WM_FRAME_NOTIFY, static_cast<WPARAM>(FN_SERVER_PORT) << 16, b.m_nServePort);
    if (b.m_nClientPort != m_load.nClientPort)
      SendMessage(main, WM_FRAME_NOTIFY, static_cast<WPARAM>(FN_CLIENT_PORT) << 16, b.m_nClientPort);
  }

  CVxkDataGroup group;
  auto add = [&group](int value, UINT code) { group.Add(value, NoticeId(code)); };
  auto addText = [&group](const std::string& value, UINT code) { group.Add(value.c_str(), NoticeId(code)); };
  const LoadValues& l = m_load;
  if (bp.m_bEnable) {
    add(bp.m_nCom, MSGID_SET_BPCOM);
    if (bp.m_nCom != l.nBpCom) add(1, MSGID_RESET_BP);
  }
  if (bp.m_bEnable != l.bIsBp) add(bp.m_bEnable, MSGID_SET_BP);
  if (v.m_bEnable) {
    add(v.m_nCom, MSGID_SET_MODEMNUM);
    if (v.m_nCom != l.nVoiceCom) add(1, MSGID_RESET_VOICE);
  }
  if (v.m_bEnable != l.bIsVoice) add(v.m_bEnable, MSGID_SET_VOICE);
  if (s.m_bEnable) {
    add(s.m_nCom, MSGID_SET_GSMCOM);
    add(s.m_nBaud, MSGID_SET_BAUD);
    addText(s.m_strSmsCenter, MSGID_SET_SMSCENTER);
    add(s.m_nByGSM, MSGID_SET_BYGSM);
    addText(s.m_strGateWay, MSGID_SET_GATEWAY);
    addText(s.m_strLoginUser, MSGID_SET_LOGINUSER);
    addText(loginPass, MSGID_SET_LOGINPASS);
    add(s.m_bIsURL, MSGID_SET_SMSFLAG);
    addText(s.m_strLoginExt, MSGID_SET_LOGINEXT);
    if (s.m_strSmsCenter != l.strSmsCenter || s.m_strGateWay != l.strGateWay || s.m_strLoginUser != l.strLoginUser ||
        s.m_strLoginPass != l.strLoginPass || s.m_strLoginExt != l.strLoginExt || s.m_nCom != l.nGsmCom ||
        s.m_nBaud != l.nBaud || s.m_nByGSM != l.nByGSM || s.m_bIsURL != l.bIsURL)
      add(1, MSGID_RESET_SMS);
  }
  if (s.m_bEnable != l.bIsSms) add(s.m_bEnable, MSGID_SET_SMS);
  if (e.m_bEnable) {
    addText(e.m_strSmtp, MSGID_SET_SMTP);
    addText(e.m_strSendMailBox, MSGID_SET_MAILBOX);
    addText(e.m_strUser, MSGID_SET_MAILUSER);
    addText(pass, MSGID_SET_MAILPASS);
    add(e.m_bConfirm, MSGID_SET_CONFIRM);
    if (e.m_strSmtp != l.strSmtp || e.m_strSendMailBox != l.strSendMailBox || e.m_strUser != l.strUser ||
        e.m_strPass != l.strPass || e.m_bConfirm != l.bConfirm)
      add(1, MSGID_RESET_EMAIL);
  }
  if (e.m_bEnable != l.bIsEmail) add(e.m_bEnable, MSGID_SET_EMAIL);
  if (b.m_bWarnWnd != l.bIsWarnWnd) add(b.m_bWarnWnd, MSGID_SET_WARNWND);
  if (b.m_bNetSend != l.bIsNetSend) add(b.m_bNetSend, MSGID_SET_NETSEND);
  if (b.m_bSound != l.bIsSound) add(b.m_bSound, MSGID_SET_SOUND);
  if (b.m_nPort != l.nPort) add(b.m_nPort, MSGID_NET_PORT);
  UpdateLimits(group);

  if (group.GetSize() > 0) SendGroup(&m_pSentMsg, group);
  return 1;
}

void CSysConfigDlg::UpdateLimits(CVxkDataGroup& group) {
  const CBasicPage& b = *m_pBasicPage;
  // Lower humidity, upper humidity, lower temperature, upper temperature.
  const struct {
    float value;
    int index;  // into m_fEnviLimit
    UINT code;
  } limits[] = {{b.m_fHumiLow, 0, MSGID_ENVI_LIMIT3},
                {b.m_fHumiHigh, 2, MSGID_ENVI_LIMIT4},
                {b.m_fTempLow, 1, MSGID_ENVI_LIMIT1},
                {b.m_fTempHigh, 3, MSGID_ENVI_LIMIT2}};
  for (const auto& limit : limits) {
    if (limit.value == m_fEnviLimit[limit.index] || !m_pDB) continue;
    const float v = limit.value * 100;
    bool both = true;
    for (int define : {kLimitDefine[limit.index], kLimitDefine[limit.index] - 30}) {
      const std::string sql =
          "update t_warncond set wc_value1=" + CVxDB::SqlNumber(v, 2) + " where wd_id=" + std::to_string(define);
      if (!m_pDB->ExecuteSQL(sql.c_str())) {
        ReportSqlFailure(sql);
        both = false;
      }
    }
    // Announced only when both definitions hold the new limit.
    if (both) group.Add(v, NoticeId(limit.code));
  }
}

void CSysConfigDlg::OnOK() {
  // Without pages there is nothing to save.
  if (m_pBasicPage && SaveData() != 1) return;
  accept();
}

void CSysConfigDlg::OnCancel() { reject(); }

BOOL CSysConfigDlg::DestroyWindow() {
  wtxkit::DeleteEngine(m_pSentMsg);
  DeleteWindow();
  hide();
  return TRUE;
}

void CSysConfigDlg::DeleteWindow() {
  auto drop = [this](auto*& page) {
    if (page && page == m_pCurPage) m_pCurPage = nullptr;
    delete page;
    page = nullptr;
  };
  drop(m_pBasicPage);
  drop(m_pPagerPage);
  drop(m_pVoicePage);
  drop(m_pSmsPage);
  drop(m_pEmailPage);
  drop(m_pWarnDefinePage);
}

extern "C" ISysConfigDialog* CreateSysConfigDlg() { return new CSysConfigDlg; }

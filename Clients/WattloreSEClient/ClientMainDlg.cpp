#include "ClientMainDlg.h"

#include <arpa/inet.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <thread>

#include "ClientAboutDlg.h"
#include "ClientTray.h"
#include "GradientButton.h"
#include "VxAPI.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxGUI/DialogUnits.h"
#include "VxGUI/Exchange.h"
#include "VxGUI/IPAddressCtrl.h"
#include "VxGUI/MainWindow.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/WindowBridge.h"
#include "VxPlatform/Process.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"

namespace {

constexpr int kMaxDelay = 2147483647;

// A delay field takes digits only: nothing else can be typed.
void SetDigitsOnly(QLineEdit* edit) {
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
}

// Whether the dotted text is 0.0.0.0 or no address at all, and its numeric value.
bool AddressValue(const std::string& text, DWORD& value) {
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  value = ntohl(a.s_addr);
  return true;
}

void Watch400(const std::string& line) {
  InitWatch(CLIENT_MODULE, WATCH_ERROR);
  Watch("%s", line.c_str());
}

void Watch100(const char* line) {
  InitWatch(CLIENT_MODULE, WATCH_INFO);
  Watch("%s", line);
}

QIcon ClientIcon() {
  QIcon icon;
  for (int s : {16, 32, 64}) icon.addFile(QString(":/WattloreSEClient/client_%1.png").arg(s));
  return icon;
}

}  // namespace

void ApplyClientBackground(QWidget* w) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, QColor(225, 227, 241));
  pal.setColor(QPalette::WindowText, Qt::black);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

void ApplyClientPalette() {
  QPalette pal = QApplication::palette();
  pal.setColor(QPalette::Window, QColor(225, 227, 241));
  pal.setColor(QPalette::WindowText, Qt::black);
  pal.setColor(QPalette::ButtonText, Qt::black);
  QApplication::setPalette(pal);
}

CClientMainDlg::CClientMainDlg(const ClientTiming& timing, QWidget* parent)
    : QDialog(parent), m_Timing(timing), m_strIni(ClientIniPath()) {
  setObjectName("102");
  setWindowTitle("WattloreSEClient");
  setWindowIcon(ClientIcon());
  ApplyClientBackground(this);
  BuildControls();
  m_pBridge = new vxgui::WindowBridge(this, [this](HWND, UINT msg, WPARAM w, LPARAM l) { return OnMessage(msg, w, l); },
                                      "WattloreSEClient");
}

CClientMainDlg::~CClientMainDlg() { TearDown(); }

HWND CClientMainDlg::Handle() const { return m_pBridge ? m_pBridge->Handle() : nullptr; }

QWidget* CClientMainDlg::Control(int id) const { return findChild<QWidget*>(QString::number(id)); }

void CClientMainDlg::BuildControls() {
  vxgui::CDialogUnits du(font());
  auto place = [&](QWidget* w, int id, int x, int y, int cx, int cy) {
    if (id) w->setObjectName(QString::number(id));
    w->setGeometry(du.Rect(x, y, cx, cy));
    return w;
  };
  auto label = [&](const char* text, int x, int y, int cx, int cy) {
    auto* l = new QLabel(text, this);
    place(l, 0, x, y, cx, cy);
    return l;
  };
  auto group = [&](const char* text, int x, int y, int cx, int cy) {
    auto* g = new QGroupBox(text, this);
    place(g, 0, x, y, cx, cy);
    g->lower();
    return g;
  };
  auto check = [&](int id, const char* text, int x, int y, int cx) {
    auto* c = new QCheckBox(text, this);
    place(c, id, x, y, cx, 10);
    return c;
  };
  auto delay = [&](int id, int x, int y) {
    label("Delay time:", x, y + 2, 40, 8);
    auto* e = new QLineEdit(this);
    place(e, id, x + 42, y, 36, 12);
    SetDigitsOnly(e);
    e->setAlignment(Qt::AlignRight);
    label("s", x + 81, y + 2, 8, 8);
    return e;
  };

  resize(du.X(300), du.Y(262));
  group("Protect mode", 7, 4, 286, 34);
  m_pManaged = check(1002, "Managed by Server", 14, 18, 90);
  label("Server IP Address:", 112, 19, 68, 8);
  m_pServerIp = new CIPAddressCtrl(this);
  place(m_pServerIp, 1000, 182, 16, 100, 13);

  group("AC Failure", 7, 42, 286, 28);
  m_pAc = check(1003, "Shut down the computer when  AC failed", 14, 54, 186);
  m_pAcDelay = delay(1005, 202, 52);
  group("Battery voltage low or UPS Failure", 7, 74, 286, 28);
  m_pBat = check(1006, "Shut down the computer when battery low", 14, 86, 186);
  m_pBatDelay = delay(1004, 202, 84);
  group("Ups will turn off", 7, 106, 286, 28);
  m_pUpsOff = check(1036, "Shut down the computer when UPS will turn off", 14, 118, 186);
  m_pUpsOffDelay = delay(1037, 202, 116);

  m_pAutoSave = check(1018, "Autosave Application files", 14, 142, 120);
  m_pPowerOff = new QRadioButton("Power off", this);
  place(m_pPowerOff, 1007, 150, 142, 60, 10);
  m_pSleep = new QRadioButton("Sleep", this);
  place(m_pSleep, 1008, 216, 142, 60, 10);

  label("UPS IP Address List:", 7, 160, 120, 8);
  m_pList = new QListWidget(this);
  place(m_pList, 1044, 7, 170, 150, 66);
  m_pList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_pEntryIp = new CIPAddressCtrl(this);
  place(m_pEntryIp, 1001, 164, 170, 100, 13);
  m_pAdd = new CGradientButton("Add", this);
  place(m_pAdd, 1041, 164, 190, 40, 14);
  m_pDelete = new CGradientButton("Delete", this);
  place(m_pDelete, 1042, 208, 190, 40, 14);
  m_pEdit = new CGradientButton("Edit", this);
  place(m_pEdit, 1043, 252, 190, 40, 14);

  auto* ok = new CGradientButton("ok", this);
  place(ok, 1, 178, 242, 55, 14);
  ok->setDefault(true);
  auto* cancel = new CGradientButton("cancel", this);
  place(cancel, 2, 238, 242, 55, 14);

  connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(m_pEdit, &QPushButton::clicked, this, [this] { OnEdit(); });
  connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnSelectEntry(); });
  for (QCheckBox* c : {m_pManaged, m_pAc, m_pBat, m_pUpsOff})
    connect(c, &QCheckBox::toggled, this, [this] { EnableByChecks(); });
}

void CClientMainDlg::Initialize() {
  TranslateWindow(this);
  vxgui::SetMainWindow(this, Handle());

  // The adapter list, then the server and the shutdown settings.
  m_Config = LoadClientConfig(m_strIni);
  m_List = m_Config.adapters;
  m_pList->clear();
  for (const auto& a : m_List) m_pList->addItem(QString::fromStdString(PaddedAddress(a)));
  StartCrisis();
  StartConfigSocket();
  StartAdapterWatch();
  ShowValues();

  m_pTray = std::make_unique<CClientTray>([this](UINT id) { OnCommand(id); });
  QIcon icon = ClientIcon();
  m_bTrayShown = m_pTray->Create("WattloreSEClient", &icon, IDR_CLIENT_TRAY) != 0;
  SetTimer(Handle(), TIMER_TRAY, m_Timing.trayMs);
  // Without a notification area nothing could bring the window up: it shows at once.
  if (!m_bTrayShown) {
    m_bHidden = false;
    show();
  }
}

void CClientMainDlg::StartCrisis() {
  m_pEngine = std::make_unique<CClientCrisisEngine>(m_strIni, Handle());
  if (!m_pEngine->Open()) {
    Watch100("初始化消息引擎失败！");
    m_pEngine.reset();
  }
  m_pCrisis = std::make_unique<CClientCrisis>();
  if (m_CrisisHook) m_CrisisHook(*m_pCrisis);
  if (!m_pCrisis->Initalize()) Watch100("初始化危机处理模块失败！");
  SendOnWindowEngine(SettingsGroup(m_Config));
}

void CClientMainDlg::StartConfigSocket() {
  m_pServ = std::make_unique<CServSocket>();
  if (!m_pServ->CreateSocket(m_Timing.configPort, VXSOCK_UDP, 0)) {
    Watch100("CServSocket CreateSocket failed");
    m_pServ.reset();
    vxgui::MessageBox("通讯模块初始化失败,请检查UDP端口7003是否被占用", "Error", MB_OK | MB_ICONERROR);
    return;
  }
  m_pServ->SetTarget(m_Config.serverIp, m_Timing.serverPort);
  m_pServ->OpenEngine(m_strIni, Handle());
  if (m_Config.managed == 1) {
    m_pServ->SetManaged(true);
    m_pServ->SendReport();
    SetTimer(Handle(), TIMER_REPORT, m_Timing.reportMs);
  }
}

void CClientMainDlg::StartAdapterWatch() {
  m_pUps = std::make_unique<CUpsSocket>(Handle());
  if (!m_pUps->CreateSocket(m_Timing.adapterLocalPort, VXSOCK_UDP, 0)) {
    Watch100("CreateSocket failed");
    m_pUps.reset();
    vxgui::MessageBox("通讯模块初始化失败,请检查UDP端口7001是否被占用", "Error", MB_OK | MB_ICONERROR);
    return;
  }
  m_pUps->SetTargets(m_Config.adapters, m_Timing.adapterPort, m_Config.code);
  m_Aggregate.SetAdapterCount(m_Config.adapters.size());
  SetTimer(Handle(), TIMER_QUERY, m_Timing.queryMs);
}

void CClientMainDlg::ShowValues() {
  const CClientConfig& c = m_Config;
  if (!m_pServerIp->SetAddressText(c.serverIp)) m_pServerIp->ClearAddress();
  m_pManaged->setChecked(c.managed != 0);
  m_pAc->setChecked(c.isAcFailed != 0);
  m_pBat->setChecked(c.isBatLow != 0);
  m_pUpsOff->setChecked(c.isUpsTurnoff != 0);
  m_pAutoSave->setChecked(c.autoSave != 0);
  m_pAcDelay->setText(QString::number(c.acDelay));
  m_pBatDelay->setText(QString::number(c.batDelay));
  m_pUpsOffDelay->setText(QString::number(c.upsOffDelay));
  (c.actType == 0 ? m_pPowerOff : m_pSleep)->setChecked(true);
  EnableByChecks();
  UpdateAddButton();
}

void CClientMainDlg::EnableByChecks() {
  m_pServerIp->setEnabled(m_pManaged->isChecked());
  m_pAcDelay->setEnabled(m_pAc->isChecked());
  m_pBatDelay->setEnabled(m_pBat->isChecked());
  m_pUpsOffDelay->setEnabled(m_pUpsOff->isChecked());
}

void CClientMainDlg::UpdateAddButton() { m_pAdd->setEnabled(m_List.size() < CLIENT_MAX_ADAPTERS); }

void CClientMainDlg::SendOnWindowEngine(const CVxkDataGroup& group) {
  if (m_pEngine) m_pEngine->SendMsg(group, 0);
}

LRESULT CClientMainDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_TIMER:
      if (wParam == TIMER_QUERY && m_pUps) m_pUps->SendQueries();
      if (wParam == TIMER_REPORT && m_pServ) m_pServ->SendReport();
      if (wParam == TIMER_TRAY && m_pTray && m_bTrayShown) m_pTray->ShowIcon();
      return 0;
    case WM_UPS_POWER_EVENT: OnPowerEvent(wParam); return 0;
    case WM_CRISIS_SETTINGS_SAVED: OnSettingsSaved(); return 0;
    default: return 0;
  }
}

void CClientMainDlg::OnPowerEvent(WPARAM wParam) {
  CCrisisAggregate::Switches on{m_Config.isUpsTurnoff != 0, m_Config.isBatLow != 0, m_Config.isAcFailed != 0};
  std::vector<std::string> lines;
  auto messages = m_Aggregate.OnPowerEvent(int(wParam >> 16), BYTE(wParam & 0xFF), on, &lines);
  for (size_t i = 0; i < messages.size(); ++i) {
    CVxkDataGroup g;
    g.Add(messages[i].value, messages[i].id);
    SendOnWindowEngine(g);
    Watch400(lines[i]);
  }
}

void CClientMainDlg::OnSettingsSaved() {
  // ManagedMode stays as the window holds it: only "ok" changes the managed state.
  ReloadCrisisKeys(m_strIni, m_Config);
  ShowValues();
}

void CClientMainDlg::OnCommand(UINT id) {
  switch (id) {
    case ID_CLIENT_CONFIGURE:
      m_bHidden = false;
      showNormal();
      raise();
      activateWindow();
      break;
    case ID_CLIENT_VIEW_FILES: ViewSavedFiles(); break;
    case ID_CLIENT_ABOUT: ShowAbout(); break;
    case ID_CLIENT_EXIT: Exit(); break;
    default: break;
  }
}

void CClientMainDlg::ShowAbout() {
  if (m_bAboutOpen) return;
  m_bAboutOpen = true;
  CClientAboutDlg about(m_strIni, isVisible() ? this : nullptr);
  about.exec();
  m_bAboutOpen = false;
}

void CClientMainDlg::ViewSavedFiles() {
  std::string viewer = vxp::ProgramFolder() + "AppInfo";
  if (!vxp::IsExecutableFile(viewer) || vxp::SpawnProcess({viewer}) <= 0)
    vxgui::MessageBox(std::string(GetTranslateText("The viewer of saved files cannot be started:")) + "\n" + viewer,
                      nullptr, MB_OK | MB_ICONEXCLAMATION);
}

void CClientMainDlg::Exit() {
  TearDown();
  done(1);
}

void CClientMainDlg::HideWindow() {
  m_bHidden = true;
  if (m_bTrayShown)
    hide();
  else
    showMinimized();  // the only way back would be gone with a hidden window
}

void CClientMainDlg::OnCancel() { HideWindow(); }

void CClientMainDlg::reject() { HideWindow(); }

void CClientMainDlg::closeEvent(QCloseEvent* event) {
  if (m_bTornDown) {
    event->accept();
    return;
  }
  event->ignore();
  HideWindow();
}

bool CClientMainDlg::OnOk() {
  int ac = 0, bat = 0, off = 0;
  if (!vxgui::ExchangeInt(m_pAcDelay, ac, 0, kMaxDelay) || !vxgui::ExchangeInt(m_pBatDelay, bat, 0, kMaxDelay) ||
      !vxgui::ExchangeInt(m_pUpsOffDelay, off, 0, kMaxDelay))
    return false;

  const bool wasManaged = m_Config.managed != 0;
  CClientConfig next = m_Config;
  next.managed = m_pManaged->isChecked() ? 1 : 0;
  next.isAcFailed = m_pAc->isChecked() ? 1 : 0;
  next.isBatLow = m_pBat->isChecked() ? 1 : 0;
  next.isUpsTurnoff = m_pUpsOff->isChecked() ? 1 : 0;
  next.autoSave = m_pAutoSave->isChecked() ? 1 : 0;
  next.actType = m_pSleep->isChecked() ? 1 : 0;
  next.acDelay = ac;
  next.batDelay = bat;
  next.upsOffDelay = off;
  BYTE b[4];
  m_pServerIp->GetAddress(b[0], b[1], b[2], b[3]);
  next.serverIp = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
                  std::to_string(b[3]);
  next.adapters = m_List;

  std::string error;
  bool saved = SaveServerSection(m_strIni, next, &error);
  // Without the configuration socket's engine nothing else would store the settings.
  if (saved && !(m_pServ && m_pServ->HasEngine())) saved = SaveCrisisSection(m_strIni, next, &error);
  if (!saved) {
    vxgui::MessageBox(std::string(GetTranslateText("The settings cannot be saved to")) + " " + m_strIni + ":\n" +
                          error,
                      "Error", MB_OK | MB_ICONERROR);
    return false;
  }
  m_Config = next;

  if (m_pServ) m_pServ->SetTarget(m_Config.serverIp, m_Timing.serverPort);
  if (m_pUps) m_pUps->SetTargets(m_Config.adapters, m_Timing.adapterPort, m_Config.code);
  m_Aggregate.SetAdapterCount(m_Config.adapters.size());

  SendOnWindowEngine(SettingsGroup(m_Config));
  const bool managed = m_Config.managed != 0;
  if (m_pServ) {
    if (wasManaged && managed) {
      m_pServ->SendReport();
    } else if (wasManaged && !managed) {
      KillTimer(Handle(), TIMER_REPORT);
      m_pServ->SetManaged(false);
      m_pServ->SendLeave();
    } else if (!wasManaged && managed) {
      m_pServ->SetManaged(true);
      // The socket's engine takes the settings just sent before the report reads them.
      std::this_thread::sleep_for(std::chrono::milliseconds(m_Timing.managedReportDelayMs));
      m_pServ->SendReport();
      SetTimer(Handle(), TIMER_REPORT, m_Timing.reportMs);
    }
  }
  HideWindow();
  return true;
}

void CClientMainDlg::OnAdd() {
  DWORD value = 0;
  std::string text = m_pEntryIp->AddressText();
  if (!AddressValue(text, value) || value == 0 || m_List.size() >= CLIENT_MAX_ADAPTERS) return;
  for (const auto& e : m_List) {
    DWORD other = 0;
    if (AddressValue(e, other) && other == value) return;
  }
  m_List.push_back(text);
  m_pList->addItem(QString::fromStdString(PaddedAddress(text)));
  m_pEntryIp->ClearAddress();
  m_pList->setCurrentRow(int(m_List.size()) - 1);
  m_pEntryIp->ClearAddress();
  UpdateAddButton();
}

void CClientMainDlg::OnDelete() {
  int row = m_pList->currentRow();
  if (row < 0 || row >= int(m_List.size()) || m_pList->selectedItems().isEmpty()) return;
  m_List.erase(m_List.begin() + row);
  delete m_pList->takeItem(row);
  m_pList->clearSelection();
  UpdateAddButton();
  m_pEntryIp->ClearAddress();
}

void CClientMainDlg::OnEdit() {
  DWORD value = 0;
  std::string text = m_pEntryIp->AddressText();
  int row = m_pList->currentRow();
  if (!AddressValue(text, value) || value == 0 || row < 0 || row >= int(m_List.size()) ||
      m_pList->selectedItems().isEmpty())
    return;
  m_List[size_t(row)] = text;
  m_pList->item(row)->setText(QString::fromStdString(PaddedAddress(text)));
  m_pEntryIp->ClearAddress();
}

void CClientMainDlg::OnSelectEntry() {
  int row = m_pList->currentRow();
  if (row < 0 || row >= int(m_List.size()) || m_pList->selectedItems().isEmpty()) return;
  m_pEntryIp->ClearAddress();
  m_pEntryIp->SetAddressText(m_List[size_t(row)]);
}

void CClientMainDlg::TearDown() {
  if (m_bTornDown) return;
  m_bTornDown = true;
  if (m_pServ && m_Config.managed == 1) m_pServ->SendLeave();
  if (m_pServ) m_pServ->Close();
  m_pServ.reset();
  if (m_pUps) m_pUps->Close();
  m_pUps.reset();
  m_pEngine.reset();
  m_pCrisis.reset();
  if (HWND h = Handle()) {
    KillTimer(h, TIMER_TRAY);
    KillTimer(h, TIMER_QUERY);
    KillTimer(h, TIMER_REPORT);
  }
  if (m_pTray) m_pTray->HideIcon();
  m_pTray.reset();
  if (vxgui::MainWindow() == this) vxgui::SetMainWindow(nullptr, nullptr);
}

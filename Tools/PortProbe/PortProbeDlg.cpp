#include "PortProbeDlg.h"

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QUrl>
#include <QVBoxLayout>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

#include "ProbeTrace.h"
#include "VxGUI/DialogUnits.h"
#include "VxGUI/IPAddressCtrl.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/ResolveFont.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/TranslateWindow.h"

using namespace probe;

namespace {

constexpr char kAboutText[] = "关于 PortProbe(&A)...";  // string 101
constexpr char kRevision[] = "$Rev: 575 $";            // string 102
constexpr char kSection[] = "PROBECOM_CONFIG";
constexpr char kBinFilter[] = "Bin File (*.bin);;All File (*)";
constexpr int kMaxComboIndex = 127;

// The template's font: 9 points (12 pixels at 96 dpi) of the CJK family.
QFont TemplateFont() { return vxgui::ResolveFont("SimSun", -12, 400); }

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
std::string T(const char* text) { return GetTranslateText(text); }

// The conversions a format asks for ("%d", "%.3f", "%s" give "dfs").
std::string Conversions(const char* format) {
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    while (*p && std::strchr("-+ #0123456789.hlLqjzt", *p)) ++p;
    if (!*p) break;
    if (*p != '%') out += *p;
  }
  return out;
}

// The translation of a format, used only when it asks for the same conversions: a
// language file is outside input and must not change what the arguments are read as.
std::string TranslatedFormat(const char* format) {
  const char* t = GetTranslateText(format);
  return Conversions(t) == Conversions(format) ? t : format;
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
  const std::string f = TranslatedFormat(format);
  const int n = std::snprintf(nullptr, 0, f.c_str(), args...);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), f.c_str(), args...);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string ErrorText(uint32_t code) {
  switch (code) {
    case PROBE_FILE_MISSING:
      return T("Open file fail");
    case PROBE_FILE_MALFORMED:
    case PROBE_FILE_CORRUPT:
      return T("File format error");
    case PROBE_NO_START:
      return T("Dev not reply or Key error");
    case PROBE_WRITE_FAILED:
    case PROBE_FINISH_FAILED:
    case 7:
      return T("Dev reply error");
    default:
      return T("Undefine ErrCode");
  }
}

std::string RecordPath(const ProbeCmdRecord& record) {
  return std::string(record.path, strnlen(record.path, std::min<size_t>(record.pathLength, kProbePathSize)));
}

QWidget* Place(QWidget* w, int id, const vxgui::CDialogUnits& u, int x, int y, int width, int height) {
  if (id) w->setObjectName(QString::number(id));
  w->setGeometry(u.Rect(x, y, width, height));
  return w;
}

}  // namespace

// ---- CDragFileEdit ----

CDragFileEdit::CDragFileEdit(QWidget* parent) : QLineEdit(parent) { setAcceptDrops(true); }

bool CDragFileEdit::OnDropFiles(const QStringList& names) {
  ProbeTrace(10, "CDragFileEdit::OnDropFiles(%X)\r\n", static_cast<unsigned>(names.size()));
  for (const QString& name : names) {
    const std::string path = S(name);
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    setText(name);
    ProbeTrace(10, "OnDropFiles-->[%s]\r\n", path.c_str());
    return true;
  }
  return false;
}

void CDragFileEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
  else
    event->ignore();
}

void CDragFileEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CDragFileEdit::dropEvent(QDropEvent* event) {
  QStringList names;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) names << url.toLocalFile();
  OnDropFiles(names);
  event->acceptProposedAction();
}

// ---- CAboutDlg ----

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("100");
  setFont(TemplateFont());
  const vxgui::CDialogUnits u(font());
  setWindowTitle(Q(T("About PortProbe")));
  setFixedSize(u.X(235), u.Y(55));
  auto* icon = new QLabel(this);
  icon->setPixmap(QIcon(":/PortProbe/128.png").pixmap(32, 32));
  Place(icon, 0, u, 11, 17, 21, 20);
  auto* text = new QLabel("PortProbe 1.0", this);
  Place(text, 0, u, 40, 10, 119, 8);
  auto* ok = new QPushButton(Q(T("OK")), this);
  ok->setDefault(true);
  Place(ok, IDOK, u, 178, 7, 50, 14);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// ---- CPortProbeDlg ----

CPortProbeDlg::CPortProbeDlg(Environment environment, QWidget* parent)
    : QDialog(parent), m_env(std::move(environment)) {
  setObjectName("102");
  // The Close command is disabled: EXIT and Esc end the window.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
  setWindowIcon(QIcon(":/PortProbe/128.png"));
  setFont(TemplateFont());
  m_pBridge = new vxgui::WindowBridge(
      this, [this](HWND h, UINT m, WPARAM w, LPARAM l) { return WindowProc(h, m, w, l); }, "PortProbe");
  BuildMenu();
  BuildControls();
  LoadSettings();
}

CPortProbeDlg::~CPortProbeDlg() { DeleteEngine(); }

void CPortProbeDlg::BuildMenu() {
  m_pMenu = new QMenuBar(this);
  m_pMenu->setObjectName("131");
  QMenu* language = m_pMenu->addMenu("Language");
  QAction* english = language->addAction("English");
  english->setData(static_cast<int>(ID_LANGUAGE_ENGLISH));
  connect(english, &QAction::triggered, this, [this] { SetLanguage("English"); });
  QAction* chinese = language->addAction("Chinese");
  chinese->setData(static_cast<int>(ID_LANGUAGE_CHINESE));
  connect(chinese, &QAction::triggered, this, [this] { SetLanguage("SimplifiedChinese"); });
  // Linux windows have no system menu: the about item goes into Help.
  if (*kAboutText) {
    QMenu* help = m_pMenu->addMenu("Help");
    QAction* about = help->addAction(QString::fromUtf8(kAboutText));
    about->setData(static_cast<int>(IDM_ABOUTBOX));
    connect(about, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
  }
}

void CPortProbeDlg::BuildControls() {
  const vxgui::CDialogUnits u(font());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(m_pMenu);
  auto* client = new QWidget(this);
  client->setFixedSize(u.X(334), u.Y(265));
  layout->addWidget(client);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  m_pLog = new QPlainTextEdit(client);
  m_pLog->setReadOnly(true);
  m_pLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Place(m_pLog, IDC_LOG, u, 7, 7, 319, 181);
  m_pSetMac = new QCheckBox("SET MAC", client);
  Place(m_pSetMac, IDC_SET_MAC, u, 14, 192, 44, 10);
  m_pMac = new QLineEdit(client);
  Place(m_pMac, IDC_MAC, u, 59, 192, 81, 12);
  m_pSetDatetime = new QCheckBox("Update Datetime", client);
  Place(m_pSetDatetime, IDC_SET_DATETIME, u, 146, 193, 76, 10);
  Place(new QLabel("COM:", client), 0, u, 10, 209, 24, 8);
  m_pLink = new QComboBox(client);
  Place(m_pLink, IDC_LINK, u, 35, 207, 39, 12);
  Place(new QLabel("BAUD:", client), 0, u, 76, 209, 25, 8);
  m_pBaud = new QComboBox(client);
  Place(m_pBaud, IDC_BAUD, u, 102, 207, 41, 12);
  m_pAddress = new CIPAddressCtrl(client);
  Place(m_pAddress, IDC_ADDRESS, u, 146, 206, 100, 15);
  m_pCls = new QPushButton("CLS", client);
  Place(m_pCls, IDC_CLS, u, 249, 207, 35, 14);
  m_pExit = new QPushButton("EXIT", client);
  m_pExit->setDefault(true);
  Place(m_pExit, IDC_EXIT, u, 285, 207, 35, 14);
  auto* cancel = new QPushButton("CANCLE", client);
  Place(cancel, IDC_CANCEL, u, 276, 187, 50, 14);
  cancel->hide();
  m_pExec = new QPushButton("EXEC", client);
  Place(m_pExec, IDC_EXEC, u, 13, 225, 35, 14);
  m_pOperation = new QComboBox(client);
  Place(m_pOperation, IDC_OPERATION, u, 53, 225, 55, 12);
  Place(new QLabel("PARAM:", client), 0, u, 110, 227, 26, 8);
  m_pParam = new CDragFileEdit(client);
  Place(m_pParam, IDC_PARAM, u, 137, 225, 148, 12);
  m_pBrowse = new QPushButton("...", client);
  Place(m_pBrowse, IDC_BROWSE, u, 285, 223, 35, 14);
  m_pProgress = new QProgressBar(client);
  m_pProgress->setTextVisible(false);
  Place(m_pProgress, IDC_PROGRESS, u, 7, 243, 319, 9);

  connect(m_pCls, &QPushButton::clicked, this, [this] { OnCls(); });
  connect(m_pExit, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(m_pExec, &QPushButton::clicked, this, [this] { OnExec(); });
  connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(m_pLink, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { OnLinkChanged(); });
}

void CPortProbeDlg::LoadSettings() {
  m_strIni = vxp::ProgramFolder() + "ProbeCom.ini";
  const std::string& ini = m_strIni;
  SetLanguage(vxp::ini::ReadString(ini, "Language", "LocalLang", "English"));

  m_link = ProbeLinkSettings {};
  const int linkIndex = vxp::ini::ReadInt(ini, kSection, "COMMUNICATION_SERIAL_PORT", 0);
  const int baudIndex = vxp::ini::ReadInt(ini, kSection, "COMMUNICATION_BAUD", 7);
  int operationIndex = vxp::ini::ReadInt(ini, kSection, "SETTINGCMDINDEX", 0);
  const std::string param = vxp::ini::ReadString(ini, kSection, "SETTINGPARAMSTRING", "");
  const std::string address = vxp::ini::ReadString(ini, kSection, "IPADDR", "172.16.1.100");
  m_link.port = static_cast<uint32_t>(vxp::ini::ReadInt(ini, kSection, "NETPORT", 7001));
  const std::string mac = vxp::ini::ReadString(ini, kSection, "MACADDR", "0");
  m_nMacCounter = 0;
  if (std::sscanf(mac.c_str(), "%" SCNx64, &m_nMacCounter) != 1) m_nMacCounter = 0;
  const bool setMac = vxp::ini::ReadInt(ini, kSection, "SETMAC", 0) != 0;
  const bool setDatetime = vxp::ini::ReadInt(ini, kSection, "SETDATETIME", 0) != 0;

  m_link.toolRevision = static_cast<uint32_t>(std::atoi(kRevision + 6));
  setWindowTitle(Q(Format("%s-%s %s-%s", "PortProbe", __DATE__, __TIME__, kRevision)));

  // The fixed operation list; only "Update Firmware" (2) and "ISP Firmware" (4) are offered.
  const char* operations[] = {"", "", "Update Firmware", "", "ISP Firmware"};
  m_pOperation->clear();
  for (const char* op : operations) m_pOperation->addItem(Q(T(op)));
  KeepComboItems(m_pOperation, "2,4");
  if (operationIndex >= 2 || operationIndex < 0) operationIndex = 0;
  m_pOperation->setCurrentIndex(operationIndex);

  const QSignalBlocker block(m_pLink);
  m_pLink->clear();
  m_pLink->addItem(Q(T("Network")), kLinkNetwork);
  m_pLink->addItem("USB", kLinkUsb);
  std::vector<UINT> ports;
  EnumComPorts(ports);
  for (UINT p : ports) m_pLink->addItem(Q(Format("COM%d", static_cast<int>(p))), static_cast<int>(p));
  m_pLink->setCurrentIndex(linkIndex >= 0 && linkIndex < m_pLink->count() ? linkIndex : 0);

  m_pBaud->clear();
  for (int rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}) m_pBaud->addItem(QString::number(rate), rate);
  m_pBaud->setCurrentIndex(baudIndex >= 0 && baudIndex < m_pBaud->count() ? baudIndex : 0);

  m_pAddress->SetAddressText(address);
  m_strLog = T("Start Tips1") + T("Start Tips2") + T("Start Tips3");
  m_pLog->setPlainText(Q(m_strLog).replace("\r\n", "\n"));
  m_pMac->setText(Q(MacText()));
  m_pParam->setText(Q(param));
  m_pSetMac->setChecked(setMac);
  m_pSetDatetime->setChecked(setDatetime);
  OnLinkChanged();
}

void CPortProbeDlg::KeepComboItems(QComboBox* list, const std::string& text) {
  for (int i = 0; i < list->count(); ++i) list->setItemData(i, i);
  std::set<long> keep;
  size_t i = 0;
  auto number = [&](long& value) {
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      value = std::min<long>(value * 10 + (text[i] - '0'), 1 << 20);
      ++i;
    }
    return true;
  };
  while (i < text.size()) {
    long first = 0;
    if (!number(first)) {
      ++i;
      continue;
    }
    long last = first;
    if (i < text.size() && text[i] == '-') {
      ++i;
      if (!number(last)) last = first;
    }
    for (long k = first; k <= std::min<long>(last, kMaxComboIndex); ++k) keep.insert(k);
    if (i < text.size()) ++i;  // the separator
  }
  for (int k = std::min(list->count() - 1, kMaxComboIndex); k >= 0; --k)
    if (!keep.count(k)) list->removeItem(k);
}

std::string CPortProbeDlg::MacText() const {
  const uint64_t m = m_nMacCounter;
  char text[32];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", static_cast<unsigned>((m >> 40) & 0xFF),
                static_cast<unsigned>((m >> 32) & 0xFF), static_cast<unsigned>((m >> 24) & 0xFF),
                static_cast<unsigned>((m >> 16) & 0xFF), static_cast<unsigned>((m >> 8) & 0xFF),
                static_cast<unsigned>(m & 0xFF));
  return text;
}

void CPortProbeDlg::OnLinkChanged() {
  const bool network = m_pLink->currentData().toInt() == kLinkNetwork;
  m_pSetMac->setHidden(network);
  m_pMac->setHidden(network);
}

void CPortProbeDlg::SetLanguage(const std::string& name) {
  if (name == m_strLanguage) return;
  m_strLanguage = name;
  SetLocalLang(name.c_str());
  // The lists filled at start keep their texts.
  std::vector<std::pair<QComboBox*, QStringList>> lists;
  for (QComboBox* list : {m_pLink, m_pOperation}) {
    if (!list) continue;
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    lists.push_back({list, texts});
  }
  TranslateWindow(this);
  for (auto& [list, texts] : lists)
    for (int i = 0; i < texts.size() && i < list->count(); ++i) list->setItemText(i, texts[i]);
  TranslateMenu(m_pMenu);
  m_pMenu->update();
}

bool CPortProbeDlg::ReadablePath(const std::string& path) const {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

void CPortProbeDlg::SetBusy(bool busy) {
  m_pExec->setEnabled(!busy);
  m_pExit->setEnabled(!busy);
}

void CPortProbeDlg::DeleteEngine() {
  // Taken out first: a report the stopping worker still sends finds no engine.
  std::unique_ptr<CProbeCom> engine = std::move(m_pEngine);
  engine.reset();
}

void CPortProbeDlg::OnExec() {
  const int operation = m_pOperation->currentData().toInt();
  const uint32_t command = operation == 2 ? PROBE_CMD_UPDATE : operation == 4 ? PROBE_CMD_ISP : 0;
  if (!command) return;

  ProbeKeys keys;
  std::string reason;
  if (!LoadProbeKeys(keys, reason, m_env.keysFolder)) {
    AppendLog(T("Key file error!\r\n") + reason + "\r\n");
    return;
  }
  if (command == PROBE_CMD_ISP) {
    std::vector<uint8_t> loader;
    if (const char* failure = ReadLoaderFile(m_env.engine.loaderFolder, loader)) {
      AppendLog(T("Loader file error!\r\n") + failure + (std::strstr(failure, "\r\n") ? "" : "\r\n"));
      return;
    }
  }

  std::string path = S(m_pParam->text());
  if (!ReadablePath(path)) {
    auto chosen = vxgui::CPrompt::Current().OpenFileName("", "", kBinFilter);
    if (!chosen || !ReadablePath(*chosen)) return;
    path = *chosen;
    m_pParam->setText(Q(path));
  }

  if (!m_pEngine) {
    DWORD address = 0;
    m_link.address = m_pAddress->GetAddress(address) == 4 ? htonl(address) : 0;
    m_pEngine = std::make_unique<CProbeCom>(m_link, m_env.engine);
    if (!m_pEngine->OpenDev(m_pLink->currentData().toInt(), m_pBaud->currentData().toInt(), 0)) {
      AppendLog(Format("Open Dev:%s fail!\r\n", S(m_pLink->currentText()).c_str()));
      DeleteEngine();
      return;
    }
    m_pEngine->SetNotifyWnd(Handle());
  }
  m_pEngine->SetKeys(keys);

  uint32_t params[3] = {0, 0, 0};
  if (m_pSetMac->isChecked()) {
    unsigned b[6];
    const std::string mac = S(m_pMac->text());
    char tail;
    if (std::sscanf(mac.c_str(), "%02X:%02X:%02X:%02X:%02X:%02X%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &tail) ==
        6) {
      m_nMacCounter = 0;
      for (unsigned x : b) m_nMacCounter = (m_nMacCounter << 8) | (x & 0xFF);
      params[1] = b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24);
      params[2] = b[4] | (b[5] << 8);
      params[0] |= PROBE_OPTION_MAC;
    } else {
      AppendLog(T("MAC format error!\r\n"));
    }
  }
  if (m_pSetDatetime->isChecked()) params[0] |= PROBE_OPTION_CLOCK;
  m_pEngine->PostCommand(path.c_str(), static_cast<int>(path.size() + 1), command, params, 3);
  SetBusy(true);
}

void CPortProbeDlg::OnCls() {
  m_strLog.clear();
  m_pLog->clear();
}

void CPortProbeDlg::OnBrowse() {
  if (auto chosen = vxgui::CPrompt::Current().OpenFileName("", "", kBinFilter)) m_pParam->setText(Q(*chosen));
}

void CPortProbeDlg::OnOK() {
  const std::string& ini = m_strIni;
  const std::pair<const char*, std::string> values[] = {
      {"COMMUNICATION_SERIAL_PORT", std::to_string(m_pLink->currentIndex())},
      {"COMMUNICATION_BAUD", std::to_string(m_pBaud->currentIndex())},
      {"SETTINGCMDINDEX", std::to_string(m_pOperation->currentIndex())},
      {"SETTINGPARAMSTRING", S(m_pParam->text())},
      {"IPADDR", m_pAddress->AddressText()},
      {"MACADDR", Format("%" PRIX64, m_nMacCounter)},
      {"SETMAC", std::to_string(m_pSetMac->isChecked() ? 1u : 0u)},
      {"SETDATETIME", std::to_string(m_pSetDatetime->isChecked() ? 1u : 0u)},
  };
  for (const auto& [key, value] : values) {
    errno = 0;
    if (!vxp::ini::WriteString(ini, kSection, key, value)) {
      const std::string why = errno ? std::strerror(errno) : T("the value cannot be stored");
      vxgui::MessageBox(Format("Cannot save the settings to %s: %s", ini.c_str(), why.c_str()), nullptr,
                        MB_OK | MB_ICONERROR);
      return;  // the window stays open with its choices
    }
  }
  errno = 0;
  if (!vxp::ini::WriteString(ini, "Language", "LocalLang", m_strLanguage)) {
    vxgui::MessageBox(Format("Cannot save the settings to %s: %s", ini.c_str(), errno ? std::strerror(errno) : ""),
                      nullptr, MB_OK | MB_ICONERROR);
    return;
  }
  DeleteEngine();
  accept();
}

void CPortProbeDlg::reject() {
  DeleteEngine();
  QDialog::reject();
}

void CPortProbeDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

void CPortProbeDlg::OnSysCommand(int id) {
  if (id >= 16 && id <= 31) {
    CAboutDlg about(this);
    about.exec();
  }
}

LRESULT CPortProbeDlg::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PROBE_REPORT && wParam) {
    OnComDataReady(*reinterpret_cast<const ProbeCmdRecord*>(wParam));
    return 0;
  }
  if (msg == WM_TIMER) {
    if (wParam == 1) OnTimer();
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void CPortProbeDlg::OnComDataReady(const ProbeCmdRecord& record) {
  ProbeTrace(0, "OnComDataReady LEN:%04X ID:%04X %04X %04X %04X %04X %04X\r\n", record.reserved, record.command,
             record.reportKind, record.reportValue, record.reportValue2,
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(record.reportData1)),
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(record.reportData2)));
  if (record.command != PROBE_CMD_ISP && record.command != PROBE_CMD_UPDATE) return;
  const std::string text = FormatReport(record);
  if (!text.empty()) AppendLog(text);
}

std::string CPortProbeDlg::FormatReport(const ProbeCmdRecord& record) {
  switch (record.reportKind) {
    case PROBE_REPORT_DONE: {
      const double seconds = record.reportValue2 / 1000.0;
      const std::string path = RecordPath(record);
      std::string text;
      if (record.reportValue == PROBE_OK)
        text = Format("Update firmware sucess used %.3f second update file:\r\n[%s]\r\n", seconds, path.c_str());
      else
        text = Format("Update firmware fail,Errcode:%d-0X%X-[%s] Used %.3f Second update file:\r\n[%s]\r\n",
                      static_cast<int>(record.reportValue), record.reportValue, ErrorText(record.reportValue).c_str(),
                      seconds, path.c_str());
      m_pProgress->setValue(0);
      SetTimer(Handle(), 1, 10);
      return text;
    }
    case PROBE_REPORT_PROGRESS:
      if (record.reportValue == 0) m_pProgress->setRange(0, static_cast<int>(record.reportValue2));
      m_pProgress->setValue(static_cast<int>(record.reportValue));
      return {};
    case PROBE_REPORT_VERSION: {
      const std::string version = record.reportData2 ? static_cast<const char*>(record.reportData2) : "";
      const size_t app = version.find("APPROM:");
      std::string text = Format("ISP firmware version:[%s]\r\n", version.substr(0, app).c_str());
      if (app != std::string::npos) text += Format("APP firmware version:[%s]\r\n", version.substr(app + 7).c_str());
      return text;
    }
    case PROBE_REPORT_MAC:
      if (record.reportValue) {
        ++m_nMacCounter;
        m_pMac->setText(Q(MacText()));
      }
      return {};
    case PROBE_REPORT_SAME_VERSION:
      return Format("HWVersion:%u Same as Updatefile!\r\n", record.reportValue);
    default:
      return {};
  }
}

void CPortProbeDlg::AppendLog(const std::string& text) {
  const QTime now = QTime::currentTime();
  char banner[128];
  std::snprintf(banner, sizeof banner, "***************************[%02d:%02d:%02d.%03d]***************************\r\n",
                now.hour(), now.minute(), now.second(), now.msec());
  m_strLog = banner + text + m_strLog;
  m_pLog->setPlainText(Q(m_strLog).replace("\r\n", "\n"));
}

void CPortProbeDlg::OnTimer() {
  KillTimer(Handle(), 1);
  DeleteEngine();
  SetBusy(false);
}

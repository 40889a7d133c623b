#include "PlugDlg.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QPainter>
#include <cstdio>

#include "MonitorIds.h"
#include "PlugCore/ContextMenu.h"
#include "PlugCore/PlugMsgClient.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/Color.h"
#include "VxGUI/HtmlText.h"
#include "VxGUI/PPToolTip.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/ResolveFont.h"
#include "VxGUI/WindowBridge.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Window.h"
#include "VxSettings/RegSetting.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxBattery {

namespace {

constexpr UINT kLampConnect = 1188, kLampNetwork = 28027, kLampBoard = 28029;
constexpr UINT kFirstButton = 28035;
constexpr int kHeader = 60;
constexpr int kColumn = 120;

std::string Tr(const char* text) { return GetTranslateText(text); }

}  // namespace

std::map<int, tagBATGROUP> BuildGroupLayout(int batteries, int groups) {
  std::map<int, tagBATGROUP> layout;
  if (groups <= 0) return layout;
  const int step = batteries / groups;
  for (int g = 1; g <= groups; ++g) {
    tagBATGROUP rec;
    rec.nFirst = 1 + (g - 1) * step;
    rec.nEnd = rec.nFirst + step;
    layout[g] = rec;
  }
  return layout;
}

std::string InstallationText(const std::string& label, int value) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s:%02x/%02x/%02x", label.c_str(), (value >> 16) & 0xFF, (value >> 8) & 0xFF,
                value & 0xFF);
  return buf;
}

CPlugDlg::CPlugDlg(QWidget* parent, PlugDlgEnv env) : QWidget(parent), m_env(std::move(env)) {
  setObjectName("3000");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  m_bridge = new vxgui::WindowBridge(
      this, [this](HWND, UINT msg, WPARAM w, LPARAM l) { return WindowProc(msg, w, l); });
  OnInitDialog();
}

CPlugDlg::~CPlugDlg() { DestroyWindow(); }

HWND CPlugDlg::Handle() const { return m_bridge ? m_bridge->Handle() : nullptr; }

void CPlugDlg::WatchLine(int level, const char* text) const {
  InitWatch(kModule, level);
  Watch("%s", text);
}

QLabel* CPlugDlg::Control(UINT id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

void CPlugDlg::OnInitDialog() {
  m_bInitDialog = 1;
  m_pBoard = std::make_unique<plugcore::CSignalBoardData>();
  auto label = [this](UINT id, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(QString::number(id));
    m_controls[id] = l;
    return l;
  };
  label(28026, "Network");
  label(1179, "Connect");
  label(28028, "signal board");
  for (UINT id : {kLampNetwork, kLampConnect, kLampBoard}) label(id, "")->setScaledContents(false);
  m_line = new QFrame(this);
  m_line->setObjectName("28030");
  m_line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  m_separator = new QFrame(this);
  m_separator->setObjectName("28005");
  m_separator->setFrameStyle(QFrame::Box | QFrame::Sunken);
  m_separator->lower();
  const std::string group = Tr("Bat group");
  for (int i = 1; i <= 10; ++i) {
    auto* b = new CGroupButton(this);
    b->setObjectName(QString::number(kFirstButton + i - 1));
    b->SetTextColor(RGB(0, 0, 0));
    b->SetToolTipText(Tr("If you want to display the status,please click me!"));
    b->SetBitmaps(28013, 28013, 28013, 0, 0, 1, 0, 0);
    b->setText(QString::fromStdString(group + " " + std::to_string(i)));
    QObject::connect(b, &QAbstractButton::clicked, this, [this, i] { OnBatGroup(i); });
    m_buttons[i - 1] = b;
  }
  m_labelInstall = Tr("Installation time");
  m_labelTotal = Tr("Total items");
  m_labelGroups = Tr("Grouping items");
  const std::string folder = vxp::ProgramFolder();
  const char* files[3] = {"Gif_three/green.bmp", "Gif_three/red.bmp", "Gif_three/gray.bmp"};
  const UINT fallback[3] = {3001, 3003, 3002};
  for (int i = 0; i < 3; ++i) {
    m_lamps[i] = QPixmap(QString::fromStdString(folder + files[i]));
    if (m_lamps[i].isNull()) m_lamps[i] = ResourceBitmap(fallback[i]);
  }
  SetLamp(kLampNetwork, 2);
  SetLamp(kLampConnect, 2);
  m_nBoardBitmap = 0;
  SetBoardLamp(1);
  m_tooltip = new CPPToolTip(
      this, ":/Wtx_Battery/",
      [this](QPoint at, QPoint* where) -> std::string {
        QLabel* lamp = Control(kLampBoard);
        if (!lamp || !lamp->isVisible() || !lamp->geometry().contains(at)) return {};
        *where = lamp->geometry().bottomRight();
        return BoardTooltipHtml(m_env.now ? m_env.now() : QTime::currentTime());
      },
      TipParams());
  TranslateWindow(this);
  LayOut();
}

void CPlugDlg::LayOut() {
  const int w = width(), h = height();
  auto place = [this](UINT id, int x, int y, int cx, int cy) {
    if (QLabel* l = Control(id)) l->setGeometry(x, y, cx, cy);
  };
  place(kLampNetwork, 10, 72, 16, 16);
  place(28026, 30, 72, 86, 16);
  place(kLampConnect, 10, 96, 16, 16);
  place(1179, 30, 96, 86, 16);
  place(kLampBoard, 10, 120, 16, 16);
  place(28028, 30, 120, 86, 16);
  m_line->setGeometry(10, 127, 100, 2);
  for (int i = 0; i < 10; ++i) m_buttons[i]->setGeometry(10, 148 + i * 28, 100, 24);
  m_separator->setGeometry(kColumn - 2, kHeader - 1, w - kColumn + 2, h - kHeader + 1);
  for (CBatteryPage* page : {static_cast<CBatteryPage*>(m_pStatusDlg), static_cast<CBatteryPage*>(m_pDevListDlg),
                             static_cast<CBatteryPage*>(m_pDevCurveDlg), static_cast<CBatteryPage*>(m_pDevInfoDlg)})
    if (page) page->setGeometry(kColumn, kHeader, w - kColumn, h - kHeader);
}

void CPlugDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void CPlugDlg::MoveWindow(const QRect& rect) {
  setGeometry(rect);
  LayOut();
}

BOOL CPlugDlg::Init(QWidget* pParent, int nTypeID) {
  (void)pParent;
  m_nTypeID = nTypeID;
  if (m_pDB) {
    WatchLine(WATCH_ERROR, "already init,don't support reinit\n");
    return FALSE;
  }
  m_pDB = std::make_unique<CVxDB>();
  // The Jet form reaches the suite's database of WattloreSE.ini [DATABASE].
  const std::string folder = vxp::ProgramFolder();
  const std::string name = vxp::ini::ReadString(folder + "WattloreSE.ini", "DATABASE", "DB_NAME", "").substr(0, 255);
  const std::string conn = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder + name;
  if (!m_pDB->Connect(conn.c_str())) {
    vxgui::MessageBox("Connect DB Fail!\n");
    return FALSE;
  }
  m_pMsgClient = std::make_unique<plugcore::CPlugMsgClient>(kModule);
  CRegSetting reg;
  if (!m_pMsgClient->InitEngine(reg.GetClientMsgName().c_str(), {}, Handle(), WM_ENGINE_DATA, reg.GetChannelSize(),
                                128)) {
    m_pMsgClient.reset();
    WatchLine(WATCH_ERROR, "初始化消息引擎失败！");
    return FALSE;
  }
  m_scales.Load(*m_pDB, m_nTypeID, kModule, 6);
  return CreatePages() ? TRUE : FALSE;
}

bool CPlugDlg::CreatePages() {
  m_pStatusDlg = new CBatStatusDlg(this, &m_scales);
  if (m_env.now) m_pStatusDlg->SetClock(m_env.now);
  m_pDevListDlg = new CDevListDlg(this, m_pDB.get());
  if (!m_pDevListDlg->CreateListDialog(m_nTypeID)) {
    WatchLine(WATCH_ERROR, "Create m_pDevListDlg  Error\n");
    delete m_pDevListDlg;
    m_pDevListDlg = nullptr;
    return false;
  }
  m_pDevCurveDlg = new CDevCurveDlg(this, &m_scales);
  m_pDevInfoDlg = new CDevInfoDlg(this, m_pDB.get());
  m_separator->lower();
  LayOut();
  return true;
}

void CPlugDlg::Show(int nUserID, int nDevID, int nView, int nCmdShow) {
  if (nCmdShow != 5) {
    hide();
    return;
  }
  m_nUserID = nUserID;
  if (!m_bInitDialog) {
    show();
    return;
  }
  if (QWidget* p = parentWidget()) MoveWindow(QRect(0, 0, p->width(), p->height() - 24));
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_nDevID = nDevID;
    ResetDisplay();
    if (m_pMsgClient) m_pMsgClient->m_nCurDevice = nDevID;
  }
  LoadDeviceHeader();
  Refresh(1);
  RefreshButtons(nView);
  LoadPage(nDevID, nView);
  SelectGroup(m_nCurGroup, nView, TRUE);
  SetView(nView);
  show();
  update();
}

void CPlugDlg::ResetDisplay() {
  m_strInstall = m_labelInstall + ":N/A";
  m_strTotal = m_labelTotal + ":N/A";
  m_strGroups = m_labelGroups + ":N/A";
  SetLamp(kLampNetwork, 2);
  SetLamp(kLampConnect, 2);
  m_nBoardBitmap = 0;
  SetBoardLamp(1);
  m_nBatCount = 0;
  m_nGroupCount = 0;
  m_mapGroup.clear();
  m_nParamBits.fill(0);
  for (int n = 1; n <= 10; ++n) PaintButton(n, false);
}

void CPlugDlg::SetView(int nView) {
  if (nView == -1) nView = 0;
  if (nView >= 1 && nView <= 4) {
    if (m_pStatusDlg) m_pStatusDlg->ShowPage(nView == 1 ? 5 : 0);
    if (m_pDevCurveDlg) m_pDevCurveDlg->ShowPage(nView == 2 ? 5 : 0);
    if (m_pDevListDlg) m_pDevListDlg->ShowPage(nView == 3 ? 5 : 0);
    if (m_pDevInfoDlg) m_pDevInfoDlg->ShowPage(nView == 4 ? 5 : 0);
  }
  m_nView = nView;
  Refresh(2);
}

void CPlugDlg::Refresh(int nMode) {
  if (!m_pMsgClient) return;
  CVxkDataGroup group;
  BOOL cached;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    cached = m_pMsgClient->GetGroup(group, -1);
  }
  if (!cached) {
    WatchLine(WATCH_ERROR, "no avaiable data\n");
    m_nParamBits.fill(0);
    return;
  }
  for (int i = 0; i < group.GetSize(); ++i) {
    const CVxkData& item = group.GetAt(i);
    if (nMode == 3) ForwardToView(static_cast<int>(VxDataCode(item.GetID())), item, 3);
    else OnData(item, nMode);
  }
}

int CPlugDlg::Scaled(int nParaId, const CVxkData& item) const {
  return static_cast<int>(static_cast<double>(item.Get_long()) * GetAdjustK(nParaId) + 0.5);
}

BOOL CPlugDlg::OnData(const CVxkData& item, int nMode) {
  const UINT id = item.GetID();
  if (static_cast<int>(id >> 20) != m_nDevID) {
    WatchLine(WATCH_ERROR, "invalid data \n");
    return FALSE;
  }
  const UINT kind = VxDataKind(id);
  const int code = static_cast<int>(VxDataCode(id));
  if (item.GetType() == RD_long && (nMode == 0 || nMode == 1)) {
    if (nMode == 1 && kind == 6 && (code == 1 || code == 2)) {
      int& count = code == 1 ? m_nBatCount : m_nGroupCount;
      const int other = code == 1 ? m_nGroupCount : m_nBatCount;
      const int n = Scaled(code, item);
      if (n != count) {
        count = n;
        if (other) RebuildLayout();
      }
    }
    if (plugcore::IsPresenceId(code)) {
      const DWORD v = static_cast<DWORD>(item.Get_long());
      DWORD& word = m_nParamBits[code - plugcore::kPresenceFirst];
      if (v != word) {
        word = v;
        if (nMode == 0) {
          RefreshButtons(m_nView);
          if (m_nView == 1 && m_pStatusDlg && m_pStatusDlg->isVisible()) m_pStatusDlg->UpdateShowMask();
          // The list takes its factors from the present parameters: filter again.
          if (m_nView == 3 && m_pDevListDlg) m_pDevListDlg->SetParamBits(m_nParamBits.data());
        }
      }
    }
  }
  if (nMode == 1) return TRUE;
  if (kind == 5) {
    if (m_nView == 4 && m_pDevInfoDlg) m_pDevInfoDlg->OnRatingValue(code, item);
  } else if (kind == 6) {
    if (code == 0x801F) {
      SetLamp(kLampConnect, item.Get_short());
    } else {
      ForwardToView(code, item, nMode);
      SetHeaderItem(code, item, nMode);
    }
  } else if (kind == 15) {
    if (code == 0x1005) {
      SetLamp(kLampNetwork, item.Get_short());
    } else if ((code == 0x1006 || code == 0x1012) && nMode == 0) {
      const char* text = item.Get_string();
      const std::string address = text ? text : "";
      if (address != m_strIP) {
        m_strIP = address;
        update();
      }
    }
  }
  return TRUE;
}

BOOL CPlugDlg::ForwardToView(int nParaId, const CVxkData& item, int nMode) {
  if (!plugcore::TestParamBit(m_nParamBits.data(), nParaId)) return FALSE;
  if (nMode != 3 && m_pBoard) m_pBoard->SetData(m_nDevID, nParaId, item, GetAdjustK(nParaId));
  switch (m_nView) {
    case 1:
      if (m_pStatusDlg) m_pStatusDlg->SetData(nParaId, item);
      break;
    case 2:
      if (m_pDevCurveDlg) m_pDevCurveDlg->SetData(nParaId, item);
      break;
    case 3:
      if (m_pDevListDlg) m_pDevListDlg->SetData(nParaId, &item);
      break;
    default: return FALSE;
  }
  return TRUE;
}

void CPlugDlg::RebuildLayout() { m_mapGroup = BuildGroupLayout(m_nBatCount, m_nGroupCount); }

void CPlugDlg::SetHeaderItem(int nParaId, const CVxkData& item, int nMode) {
  (void)nMode;
  auto setText = [this](std::string& target, std::string text) {
    if (text == target) return;
    target = std::move(text);
    update();
  };
  switch (nParaId) {
    case 1:
    case 2: {
      const int n = Scaled(nParaId, item);
      setText(nParaId == 1 ? m_strTotal : m_strGroups,
              (nParaId == 1 ? m_labelTotal : m_labelGroups) + ":" + std::to_string(n));
      if (nParaId == 1 && n != m_nBatCount) {
        m_nBatCount = n;
        if (m_nGroupCount) {
          RebuildLayout();
          SelectGroup(m_nCurGroup, m_nView, FALSE);
        }
      } else if (nParaId == 2 && n != m_nGroupCount) {
        m_nGroupCount = n;
        // No groups: the old layout goes too.
        if (n == 0) m_mapGroup.clear();
        RefreshButtons(m_nView);
        if (m_nBatCount && n) {
          RebuildLayout();
          SelectGroup(m_nCurGroup, m_nView, FALSE);
        }
      }
      break;
    }
    case 3: {
      const int n = item.Get_long() == 0 ? 0 : Scaled(3, item);
      setText(m_strInstall, InstallationText(m_labelInstall, n));
      break;
    }
    case 0x8F9F: SetBoardLamp(item.Get_short()); break;
    default: SetGroupItem(nParaId, item); break;
  }
}

void CPlugDlg::SetGroupItem(int nParaId, const CVxkData& item) {
  const int g = (nParaId - 4) / 7 + 1;
  const int s = (nParaId - 4) % 7;
  auto it = m_mapGroup.find(g);
  if (it == m_mapGroup.end() || s < 3 || s > 6) return;
  const int n = Scaled(nParaId, item);
  int& word = it->second.nStatus[s - 3];
  if (word == n || g > 10) return;
  word = n;
  const tagBATGROUP& rec = it->second;
  PaintButton(g, rec.nStatus[0] || rec.nStatus[1] || rec.nStatus[2] || rec.nStatus[3]);
}

void CPlugDlg::PaintButton(int n, bool marked) {
  CGroupButton* b = Button(n);
  if (!b) return;
  const UINT pic = marked ? 28014 : 28013;
  b->SetTextColor(marked ? RGB(255, 0, 0) : RGB(0, 0, 0));
  b->SetBitmaps(pic, pic, pic, 0, 0, 1, 0, 0);
  b->update();
}

void CPlugDlg::RefreshButtons(int nView) {
  const bool board = plugcore::TestParamBit(m_nParamBits.data(), 0x8F9F);
  Control(28028)->setVisible(board);
  Control(kLampBoard)->setVisible(board);
  m_line->setVisible(!board);
  const int shown = nView == 4 ? 0 : std::min(std::max(m_nGroupCount, 0), 10);
  for (int i = 1; i <= 10; ++i) m_buttons[i - 1]->setVisible(i <= shown);
}

void CPlugDlg::SelectGroup(int nGroup, int nView, BOOL bNoRefresh) {
  m_nCurGroup = nGroup;
  auto it = m_mapGroup.find(nGroup);
  if (it != m_mapGroup.end()) {
    const tagBATGROUP& rec = it->second;
    if (nView == 1 && m_pStatusDlg) m_pStatusDlg->SetCellRange(rec.nFirst, rec.nEnd);
    if (nView == 2 && m_pDevCurveDlg) m_pDevCurveDlg->SelectGroup(nGroup);
    if (nView == 3 && m_pDevListDlg) m_pDevListDlg->ShowGroup(nGroup, rec.nFirst, rec.nEnd);
  }
  if (!bNoRefresh) Refresh(3);
}

void CPlugDlg::OnBatGroup(int n) {
  if (n != m_nCurGroup) SelectGroup(n, m_nView, FALSE);
}

void CPlugDlg::LoadPage(int nDevID, int nView) {
  if (m_pBoard) m_pBoard->SetDevice(nDevID);
  switch (nView) {
    case 1:
      if (m_pStatusDlg)
        m_pStatusDlg->SetDevice(m_nUserID, nDevID, m_strDevName, m_nParamBits.data(), &m_nCurGroup);
      break;
    case 2:
      if (m_pDevCurveDlg) m_pDevCurveDlg->SetDevice(m_nUserID, nDevID, 0, m_nParamBits.data());
      break;
    case 3:
      if (m_pDevListDlg) m_pDevListDlg->SetParamBits(m_nParamBits.data());
      break;
    case 4:
      if (m_pDevInfoDlg) m_pDevInfoDlg->LoadDevice(nDevID, m_strAreaName);
      break;
    default: break;
  }
}

void CPlugDlg::LoadDeviceHeader() {
  // A device without a row must not show the previous one's names.
  m_strAreaName.clear(), m_strDevName.clear(), m_strIP.clear();
  if (!m_pDB) return;
  const std::string sql =
      "select a.ab_t_id,a.ab_name,b.a_id,b.a_name,a.ab_ip from t_ambrel as a left join t_area as b on a.a_id = "
      "b.a_id where a.ab_id=" +
      std::to_string(m_nDevID) + " order by ab_id";
  if (!m_pDB->Open(sql.c_str())) {
    InitWatch(kModule, WATCH_WARNING);
    Watch("m_pDB->GetVxDB()->Open(%s)---------fail!", sql.c_str());
  } else if (m_pDB->GetRecordCount() <= 0 || !m_pDB->MoveFirst() || m_pDB->IsEof()) {
    WatchLine(WATCH_WARNING, "设备基本信息表数据为空！");
  } else {
    m_strAreaName = m_pDB->GetStringValue("a_name");
    m_strDevName = m_pDB->GetStringValue("ab_name");
    m_strIP = m_pDB->GetStringValue("ab_ip");
  }
}

void CPlugDlg::SetLamp(UINT id, short value) {
  const Lamp lamp = value == 0 ? kGreen : value == 1 ? kRed : kGray;
  m_lampState[id] = lamp;
  if (QLabel* l = Control(id)) l->setPixmap(m_lamps[lamp]);
}

CPlugDlg::Lamp CPlugDlg::LampState(UINT id) const {
  auto it = m_lampState.find(id);
  return it == m_lampState.end() ? kGray : it->second;
}

void CPlugDlg::SetBoardLamp(short value) {
  const UINT pic = value == 1 ? 28009 : value == 0 ? 28008 : m_nBoardBitmap;
  if (pic == m_nBoardBitmap) return;
  m_nBoardBitmap = pic;
  if (QLabel* l = Control(kLampBoard)) l->setPixmap(ResourceBitmap(pic));
}

std::string CPlugDlg::BoardTooltipHtml(const QTime& t) const {
  auto fill = [](const char* format, const std::string& a) {
    std::string out(format);
    out.replace(out.find("%s"), 2, a);
    return out;
  };
  char time[128];
  std::snprintf(time, sizeof time, "%s:%2d:%2d:%2d", vxgui::HtmlEscape(Tr("Time")).c_str(), t.hour(), t.minute(),
                t.second());
  const std::string a =
      fill("<center><h2>%s</h2></center>", vxgui::HtmlEscape(Tr("signal collecting board information")));
  const std::string b = fill("<br><hr color=green><br><font color=blue size=12pt style=b>%s</font>", time);
  std::string rows;
  if (m_pBoard) m_pBoard->GetHtmlRows(rows);
  return fill("<table> <tr><td colspan=\"2\"> %s </td></tr></table>", a + b) +
         fill("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" align=\"CENTER\" bordercolor=\"#8B8A8A\"> %s "
              "</table>",
              rows);
}

void CPlugDlg::OnDeviceChange(int nDevID, int nReason) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  plugcore::RemoveDevice(m_pMsgClient.get(), nDevID, nReason, m_nDevID);
}

void CPlugDlg::SetData(CVxkDataGroup group) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_pMsgClient) m_pMsgClient->SetData(std::move(group));
}

LRESULT CPlugDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ENGINE_DATA: {
      std::lock_guard<std::recursive_mutex> g(m_lock);
      if (m_bClosing) return 0;
      plugcore::ForEachForwarded(wParam, lParam, [this](const CVxkData& v) { OnData(CVxkData(v), 0); });
      return 0;
    }
    case WM_COMMAND: {
      const UINT id = static_cast<UINT>(wParam & 0xFFFF);
      if (id >= kFirstButton && id < kFirstButton + 10) OnBatGroup(static_cast<int>(id - kFirstButton) + 1);
      if (id >= 32801 && id <= 32803) SetView(static_cast<int>(id - 32800));
      return 0;
    }
    default: return 0;
  }
}

void CPlugDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width();
  p.setPen(Qt::black);
  p.setBrush(vxgui::ColorFromRef(RGB(225, 225, 225)));
  p.drawRect(0, 0, w - 1, kHeader - 1);
  p.setFont(vxgui::ResolveFont("宋体", 16, 600));
  // Database texts are drawn as they are, never as markup.
  const QString title = QString::fromStdString(Tr("Device status") + "-->" + m_strAreaName + "-->" + m_strDevName);
  p.drawText(QRect(20, 8, w - 20, 18), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
  p.setFont(vxgui::ResolveFont("宋体", 13, 400));
  const int x = 55 * w / 81;
  p.drawText(QRect(x, 23, w - x, 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             QString::fromStdString(Tr("IP address:") + m_strIP));
  const int x2 = 2 * w / 81;
  p.drawText(QRect(x2, 43, w - x2, 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             QString::fromStdString(m_strInstall + "; " + m_strTotal + "; " + m_strGroups));
}

void CPlugDlg::contextMenuEvent(QContextMenuEvent* event) {
  plugcore::ForwardContextMenu(this, Handle(), event->globalPos());
}

void CPlugDlg::DestroyWindow() {
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_bClosing) return;
    m_bClosing = true;
    // The client first: its engine may wait on an 8024 to this window.
    m_pMsgClient.reset();
  }
  for (CBatteryPage* page : {static_cast<CBatteryPage*>(m_pStatusDlg), static_cast<CBatteryPage*>(m_pDevListDlg),
                             static_cast<CBatteryPage*>(m_pDevCurveDlg), static_cast<CBatteryPage*>(m_pDevInfoDlg)})
    delete page;
  m_pStatusDlg = nullptr;
  m_pDevListDlg = nullptr;
  m_pDevCurveDlg = nullptr;
  m_pDevInfoDlg = nullptr;
  m_pDB.reset();
  m_pBoard.reset();
  hide();
}

plugcore::WtxStatusParams StatusParams() {
  plugcore::WtxStatusParams p;
  p.module = kModule;
  p.initTrueUnlessException = true;
  p.createContainer = [](QWidget* parent) -> plugcore::IPlugContainer* { return new CPlugDlg(parent); };
  return p;
}

}  // namespace WtxBattery

#include "PlugDlg.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstring>

#include "MonitorIds.h"
#include "RatingText.h"
#include "PlugCore/ContextMenu.h"
#include "PlugCore/PlugMsgClient.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/Color.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/ResolveFont.h"
#include "VxGUI/WindowBridge.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSettings/DBSetting.h"
#include "VxSettings/RegSetting.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxUps {

namespace {

constexpr int kHeader = 40;
constexpr int kLampWidth = 85;
constexpr float kDefaultRating = 12.0f;

}  // namespace

CPlugDlg::CPlugDlg(QWidget* parent, Variant variant, PlugDlgEnv env)
    : QWidget(parent), m_variant(variant), m_env(std::move(env)) {
  setObjectName(ThreePhase() ? "9001" : "3000");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  m_bridge = new vxgui::WindowBridge(
      this, [this](HWND, UINT msg, WPARAM w, LPARAM l) { return WindowProc(msg, w, l); });
  m_settleTimer.setSingleShot(true);
  QObject::connect(&m_settleTimer, &QTimer::timeout, this, [this] { OnSettle(); });
  // The pages' creation table needs the container's size first: the dialog exists.
  m_bInit = true;
}

CPlugDlg::~CPlugDlg() { DestroyWindow(); }

HWND CPlugDlg::Handle() const { return m_bridge ? m_bridge->Handle() : nullptr; }

const char* CPlugDlg::Module() const { return ThreePhase() ? "Wtx_ThreeUPS.dll" : "Wtx_UPS.dll"; }

void CPlugDlg::WatchLine(int level, const char* text) {
  InitWatch(Module(), level);
  Watch("%s", text);
}

DWORD CPlugDlg::Tick() const {
  if (m_env.tick) return m_env.tick();
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CPlugDlg::StartSettle(int ms) {
  if (m_bSettleRunning) return;
  m_bSettleRunning = true;
  if (m_env.startSettle) m_env.startSettle(ms);
  else m_settleTimer.start(ms);
}

BOOL CPlugDlg::Init(QWidget* pParent, int nTypeID) {
  (void)pParent;
  m_nTypeID = nTypeID;
  if (m_pDB) {
    WatchLine(WATCH_ERROR, "already init,don't support reinit\n");
    return FALSE;
  }
  m_pDB = std::make_unique<CVxDB>();
  std::string name = GetDBName(), host = GetDBHost(), user = GetDBUser(), pass = GetDBPass();
  if (!m_pDB->Connect(name.c_str(), host.c_str(), user.c_str(), pass.c_str())) {
    vxgui::MessageBox("Connect DB Fail!\n");
    return FALSE;
  }
  m_nSignalExe = vxp::ini::ReadInt(vxp::ProgramFolder() + "WattloreSE.ini", "envi_signal", "signal_exe", 0);

  m_pMsgClient = std::make_unique<plugcore::CPlugMsgClient>(Module());
  CRegSetting reg;
  // The channel's one size rule, as every other engine on it.
  if (!m_pMsgClient->InitEngine(reg.GetClientMsgName().c_str(), {}, Handle(), WM_ENGINE_DATA, reg.GetChannelSize(),
                                128)) {
    WatchLine(WATCH_ERROR, "初始化消息引擎失败！");
    return FALSE;
  }
  m_scales.Load(*m_pDB, m_nTypeID, Module(), 6);
  return CreatePages() ? TRUE : FALSE;
}

bool CPlugDlg::CreatePages() {
  PageMakers makers = m_env.pages.status ? m_env.pages : DefaultPageMakers();
  PageContext ctx{m_variant, m_nTypeID, m_pDB.get(), &m_scales, m_pMsgClient.get()};
  auto place = [&](CUpsPage* page, const char* failed) {
    if (!page) {
      WatchLine(WATCH_ERROR, failed);
      return false;
    }
    page->ShowPage(0);
    return true;
  };
  const bool three = ThreePhase();
  m_pStatusDlg = makers.status(this, ctx);
  if (!place(m_pStatusDlg, "Create DevStatus Dlg Error\n")) return false;
  m_pStatusDlg->setObjectName(three ? "238" : "16014");
  if (m_nSignalExe == 1) {
    m_pSignalDlg = makers.lamps(this, ctx);
    if (!place(m_pSignalDlg, "Create DevStatus Dlg Error\n")) return false;
    m_pSignalDlg->setObjectName("3031");
  }
  m_pListDlg = makers.list(this, ctx);
  if (!place(m_pListDlg, "Create CUPSListDlg Dlg Error\n")) return false;
  m_pListDlg->setObjectName(three ? "9000" : "16013");
  m_pListDlg->SetType(m_nTypeID);
  m_pDevCurveDlg = makers.curve(this, ctx);
  if (!place(m_pDevCurveDlg, "Create m_pDevCurveDlg Dlg Error\n")) return false;
  m_pDevCurveDlg->setObjectName("3024");
  m_pDevInfoDlg = makers.info(this, ctx);
  if (!place(m_pDevInfoDlg, "Create CDevInfoDlg Dlg Error\n")) return false;
  m_pDevInfoDlg->setObjectName("157");
  m_pDevEnviDlg = makers.envi(this, ctx);
  if (!place(m_pDevEnviDlg, "Create CDevEnviDlg Dlg Error\n")) return false;
  m_pDevEnviDlg->setObjectName("3028");
  LayOutPages();
  return true;
}

void CPlugDlg::LayOutPages() {
  const int w = width(), h = height();
  const int statusH = ThreePhase() ? h - kHeader : h - 30;
  const bool lamps = m_nSignalExe == 1 && m_pSignalDlg;
  if (m_pStatusDlg) m_pStatusDlg->setGeometry(0, kHeader, lamps ? w - kLampWidth : w, statusH);
  if (m_pSignalDlg) m_pSignalDlg->setGeometry(w - kLampWidth, kHeader, kLampWidth, statusH);
  for (CUpsPage* page : {static_cast<CUpsPage*>(m_pListDlg), static_cast<CUpsPage*>(m_pDevCurveDlg),
                         static_cast<CUpsPage*>(m_pDevInfoDlg), static_cast<CUpsPage*>(m_pDevEnviDlg)})
    if (page) page->setGeometry(0, kHeader, w, h - kHeader);
}

void CPlugDlg::MoveWindow(const QRect& rect) {
  setGeometry(rect);
  if (m_bInit) LayOutPages();
}

void CPlugDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_bInit) LayOutPages();
}

void CPlugDlg::ClearShared() {
  m_nConfig.fill(0);
  m_dwPresence.fill(0);
}

void CPlugDlg::LoadHeader(int nDevID) {
  const std::string sql =
      "select a.ab_t_id,a.ab_name,b.a_id,b.a_name,a.ab_ip from t_ambrel as a left join t_area as b on a.a_id = "
      "b.a_id \t\twhere a.ab_id=" +
      std::to_string(nDevID) + " order by ab_id";
  bool found = false;
  if (!m_pDB || !m_pDB->Open(sql.c_str())) {
    InitWatch(Module(), WATCH_WARNING);
    Watch("m_pDB->GetVxDB()->Open(%s)---------fail!", sql.c_str());
  } else if (m_pDB->GetRecordCount() <= 0 || !m_pDB->MoveFirst() || m_pDB->IsEof()) {
    WatchLine(WATCH_WARNING, "设备基本信息表数据为空！");
  } else {
    m_strAreaName = m_pDB->GetStringValue("a_name");
    m_strDevName = m_pDB->GetStringValue("ab_name");
    m_strIP = m_pDB->GetStringValue("ab_ip");
    found = true;
  }
  // A header of the previous device would name the wrong one.
  if (!found) m_strAreaName.clear(), m_strDevName.clear(), m_strIP.clear();
}

void CPlugDlg::Show(int nUserID, int nDevID, int nView, int nCmdShow) {
  if (nCmdShow != 5) {
    hide();
    return;
  }
  m_nUserID = nUserID;
  if (!m_bInit || !m_pMsgClient) {
    show();
    return;
  }
  if (QWidget* p = parentWidget()) MoveWindow(QRect(0, 0, p->width(), p->height() - 24));
  CVxkDataGroup group;
  BOOL cached = FALSE;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    ClearShared();
    m_nCurDevID = nDevID;
    m_pMsgClient->m_nCurDevice = nDevID;
    cached = m_pMsgClient->GetGroup(group, -1);
  }
  LoadHeader(nDevID);
  if (cached) {
    for (int i = 0; i < group.GetSize(); ++i) {
      const CVxkData& item = group.GetAt(i);
      if (static_cast<int>(item.GetID() >> 20) != nDevID) continue;
      if (ThreePhase()) {
        StatusValueStep(item);
      } else {
        int p = static_cast<int>(VxDataCode(item.GetID()));
        if (VxDataKind(item.GetID()) == 6 && item.GetType() == RD_long && plugcore::IsPresenceId(p))
          m_dwPresence[p - plugcore::kPresenceFirst] = static_cast<DWORD>(item.Get_long());
      }
    }
  } else {
    ClearShared();
    WatchLine(WATCH_ERROR, "no avaiable data\n");
  }
  const DWORD* presence = m_dwPresence.data();
  if (ThreePhase()) {
    m_pStatusDlg->UpdatePresence(m_nConfig[0], m_nConfig[1], presence);
    m_pStatusDlg->SetDevice(m_nUserID, nDevID, m_strDevName, nullptr);
    if (m_pSignalDlg) m_pSignalDlg->SetDevice(nDevID);
    m_pListDlg->SetValuePtrs(&m_nConfig[0], &m_nConfig[1], &m_nConfig[2], presence);
    m_pListDlg->SetDevice(nDevID, nullptr);
  } else {
    m_pStatusDlg->SetDevice(m_nUserID, nDevID, m_strDevName, presence);
    if (m_nSignalExe == 1 && m_pSignalDlg) m_pSignalDlg->SetDevice(nDevID);
    m_pListDlg->SetDevice(nDevID, presence);
  }
  m_pDevCurveDlg->SetDevice(presence);
  m_pDevInfoDlg->SetDevice(nDevID, m_strAreaName);
  m_pDevEnviDlg->SetDevice(nDevID, presence);
  SwitchView(nView);
  show();
  update();
}

void CPlugDlg::SwitchView(int nView) {
  if (nView == -1) nView = 0;
  if (nView >= 1 && nView <= 5 && m_pStatusDlg) {
    const int statusCmd = nView == 1 ? 5 : 0;
    m_pStatusDlg->ShowPage(statusCmd);
    if (m_nSignalExe == 1 && m_pSignalDlg) m_pSignalDlg->ShowPage(statusCmd);
    m_pDevCurveDlg->ShowPage(nView == 2 ? 5 : 0);
    m_pListDlg->ShowPage(nView == 3 ? 5 : 0);
    m_pDevInfoDlg->ShowPage(nView == 4 ? 5 : 0);
    m_pDevEnviDlg->ShowPage(nView == 5 ? 5 : 0);
    LayOutPages();
  }
  m_nCurView = nView;
  if (!m_pMsgClient) return;
  CVxkDataGroup group;
  BOOL cached;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    cached = m_pMsgClient->GetGroup(group, -1);
  }
  if (!cached) {
    WatchLine(WATCH_ERROR, "no avaiable data\n");
    return;
  }
  FeedCache(group);
}

void CPlugDlg::FeedCache(const CVxkDataGroup& group) {
  for (int i = 0; i < group.GetSize(); ++i) Route(group.GetAt(i), true);
}

void CPlugDlg::OnDeviceChange(int nDevID, int nReason) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  plugcore::RemoveDevice(m_pMsgClient.get(), nDevID, nReason, m_nCurDevID);
}

void CPlugDlg::SetData(CVxkDataGroup group) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_pMsgClient) m_pMsgClient->SetData(std::move(group));
}

LRESULT CPlugDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ENGINE_DATA:
      plugcore::ForEachForwarded(wParam, lParam, [this](const CVxkData& v) { OnEngineData(v); });
      return 0;
    case WM_COMMAND: {
      const UINT id = static_cast<UINT>(wParam & 0xFFFF);
      if (ThreePhase()) {
        if (id == 32771) SwitchView(1);
        if (id == 32772) SwitchView(3);
      } else if (id >= 32801 && id <= 32803) {
        SwitchView(static_cast<int>(id - 32800));
      }
      return 0;
    }
    default: return 0;
  }
}

void CPlugDlg::OnEngineData(const CVxkData& value) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_bClosing) return;
  // The device check first: a value of the device shown before must not touch the
  // new device's settings or presence words.
  if (static_cast<int>(value.GetID() >> 20) != m_nCurDevID) {
    WatchLine(WATCH_ERROR, "invalid data \n");
    return;
  }
  if (ThreePhase()) {
    if (StatusValueStep(value) && m_pStatusDlg) {
      const DWORD now = Tick();
      if (now - m_dwLastRefresh > 1000) {
        RefreshStatus();
      } else if (!m_bRefreshPending) {
        // Held back by the one-second limit: refreshed once when that second ends.
        m_bRefreshPending = true;
        StartSettle(static_cast<int>(1000 - (now - m_dwLastRefresh)) + 1);
      }
    }
  } else {
    const int p = static_cast<int>(VxDataCode(value.GetID()));
    if (VxDataKind(value.GetID()) == 6 && value.GetType() == RD_long && plugcore::IsPresenceId(p)) {
      m_dwPresence[p - plugcore::kPresenceFirst] = static_cast<DWORD>(value.Get_long());
      if (m_nCurView == 1 && m_pStatusDlg && m_pStatusDlg->isVisible()) m_pStatusDlg->UpdatePresence(Presence());
    }
  }
  Route(value, false);
}

void CPlugDlg::RefreshStatus() {
  m_bRefreshPending = false;
  m_pStatusDlg->UpdatePresence(m_nConfig[0], m_nConfig[1], m_dwPresence.data());
  m_dwLastRefresh = Tick();
}

void CPlugDlg::OnSettle() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_bSettleRunning = false;
  if (m_bClosing) return;
  if (m_bRefreshPending && m_pStatusDlg) RefreshStatus();
  if (m_bListDirty && m_nCurView == 3 && m_pListDlg) m_pListDlg->Rebuild();
  m_bListDirty = false;
}

BOOL CPlugDlg::StatusValueStep(const CVxkData& value) {
  if (value.GetType() != RD_long) return FALSE;
  const int p = static_cast<int>(VxDataCode(value.GetID()));
  const int slot = p == 33 ? 0 : p == 48 ? 1 : p == 62 ? 2 : -1;
  if (slot >= 0) {
    const int v = static_cast<int>(static_cast<double>(value.Get_long()) * m_scales.Factor(p) + 0.5);
    if (v == m_nConfig[slot]) return FALSE;
    m_nConfig[slot] = v;
    return TRUE;
  }
  if (plugcore::IsPresenceId(p)) {
    const DWORD w = static_cast<DWORD>(value.Get_long());
    DWORD& word = m_dwPresence[p - plugcore::kPresenceFirst];
    if (word == w) return FALSE;
    word = w;
    return TRUE;
  }
  return FALSE;
}

void CPlugDlg::Route(const CVxkData& value, bool fromCache) {
  const UINT id = value.GetID();
  if (static_cast<int>(id >> 20) != m_nCurDevID) {
    WatchLine(WATCH_ERROR, "invalid data \n");
    return;
  }
  const int code = static_cast<int>(VxDataCode(id));
  const UINT kind = VxDataKind(id);
  if (kind == 5) {
    if (m_nCurView == 4 && m_pDevInfoDlg) m_pDevInfoDlg->OnDeviceData(code, value);
    if (!ThreePhase() && code == 6) {
      const float rating = ParseRating(value);
      if (rating != kDefaultRating) {
        if (m_pStatusDlg) m_pStatusDlg->SetBatteryRating(rating);
        if (m_pDevCurveDlg) m_pDevCurveDlg->OnDeviceData(code, value);
      }
    }
    return;
  }
  if (kind == 15) {
    if (!fromCache && (code == 0x1006 || code == 0x1012)) {
      const char* text = value.Get_string();
      std::string address = text ? text : "";
      if (address != m_strIP) {
        m_strIP = address;
        update();
      }
    }
  } else if (kind != 6) {
    return;
  }
  switch (m_nCurView) {
    case 1:
      if (m_pStatusDlg) m_pStatusDlg->OnDeviceData(code, value);
      if (m_pSignalDlg) m_pSignalDlg->OnDeviceData(code, value);
      break;
    case 2:
      if (m_pDevCurveDlg) m_pDevCurveDlg->OnDeviceData(code, value);
      break;
    case 3:
      if (m_pListDlg) m_pListDlg->OnDeviceData(code, value);
      if (!fromCache) {
        m_bListDirty = true;
        StartSettle(1000);
      }
      break;
    case 5:
      if (m_pDevEnviDlg) m_pDevEnviDlg->OnDeviceData(code, value);
      break;
    default: break;
  }
}

void CPlugDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor band = vxgui::ColorFromRef(RGB(225, 225, 225));
  p.setPen(Qt::black);
  p.setBrush(band);
  p.drawRect(0, 0, width() - 1, kHeader - 1);
  p.setPen(Qt::black);
  p.setFont(vxgui::ResolveFont("宋体", 16, 600));
  const QString title = QString::fromUtf8(GetTranslateText("Device status")) + "-->" +
                        QString::fromStdString(m_strAreaName) + "-->" + QString::fromStdString(m_strDevName);
  // Database texts are drawn as they are, never as markup.
  p.drawText(QRect(20, 8, width() - 20, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
  p.setFont(vxgui::ResolveFont("宋体", 13, 400));
  const int x = 55 * width() / 81;
  p.drawText(QRect(x, 23, width() - x, 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             QString::fromUtf8(GetTranslateText("IP address:")) + QString::fromStdString(m_strIP));
}

void CPlugDlg::contextMenuEvent(QContextMenuEvent* event) {
  // The view opens its device menu at that point.
  plugcore::ForwardContextMenu(this, Handle(), event->globalPos());
}

void CPlugDlg::DestroyWindow() {
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_bClosing) return;
    m_bClosing = true;
    m_settleTimer.stop();
    // The client first: its engine may wait on an 8024 to this window, which its
    // stop lets through (and which is ignored from now on).
    m_pMsgClient.reset();
  }
  for (CUpsPage* page : {static_cast<CUpsPage*>(m_pSignalDlg), static_cast<CUpsPage*>(m_pStatusDlg),
                         static_cast<CUpsPage*>(m_pListDlg), static_cast<CUpsPage*>(m_pDevCurveDlg),
                         static_cast<CUpsPage*>(m_pDevInfoDlg), static_cast<CUpsPage*>(m_pDevEnviDlg)})
    delete page;
  m_pSignalDlg = nullptr;
  m_pStatusDlg = nullptr;
  m_pListDlg = nullptr;
  m_pDevCurveDlg = nullptr;
  m_pDevInfoDlg = nullptr;
  m_pDevEnviDlg = nullptr;
  m_pDB.reset();
  hide();
}

plugcore::WtxStatusParams StatusParams(Variant variant) {
  plugcore::WtxStatusParams p;
  p.module = variant == Variant::ThreePhase ? "Wtx_ThreeUPS.dll" : "Wtx_UPS.dll";
  p.createContainer = [variant](QWidget* parent) -> plugcore::IPlugContainer* {
    return new CPlugDlg(parent, variant);
  };
  return p;
}

}  // namespace WtxUps

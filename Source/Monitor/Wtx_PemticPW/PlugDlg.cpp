#include "PlugDlg.h"

#include <QPainter>
#include <cstdio>

#include "Pages.h"
#include "PlugCore/PlugMsgClient.h"
#include "PlugCore/Presence.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/Color.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/ResolveFont.h"
#include "VxGUI/WindowBridge.h"
#include "VxSettings/DBSetting.h"
#include "VxSettings/RegSetting.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxPemtic {

namespace {
constexpr int kHeader = 40;

void WatchError(const char* fmt, const std::string& arg) {
  InitWatch(kModule, WATCH_ERROR);
  Watch(fmt, arg.c_str());
}
}  // namespace

CPlugDlg::CPlugDlg(QWidget* parent) : QWidget(parent) {
  setObjectName("1003");
  m_bridge = new vxgui::WindowBridge(this, [this](HWND, UINT m, WPARAM w, LPARAM l) { return WindowProc(m, w, l); });
}

CPlugDlg::~CPlugDlg() { DestroyWindow(); }

HWND CPlugDlg::Handle() const { return m_bridge ? m_bridge->Handle() : nullptr; }

BOOL CPlugDlg::Init(QWidget* pParent, int nTypeID) {
  (void)pParent;
  m_nTypeID = nTypeID % 10000;
  hide();
  CRegSetting reg;
  m_pMsgClient = std::make_unique<plugcore::CPlugMsgClient>(kModule);
  // The channel's one size rule, as every other engine on it.
  if (!m_pMsgClient->InitEngine(reg.GetClientMsgName().c_str(), {}, Handle(), WM_PLUG_DATA, reg.GetChannelSize(), 128))
    return FALSE;
  m_pDB = std::make_unique<CVxDB>();
  const std::string name = GetDBName(), host = GetDBHost(), user = GetDBUser(), pass = GetDBPass();
  if (!m_pDB->Connect(name.c_str(), host.c_str(), user.c_str(), pass.c_str())) {
    vxgui::MessageBox("Connect Database Failed!");
    return FALSE;
  }
  LoadAdjustK();
  m_pStatus = new CDiagramStatusDlg(this, this);
  m_pCurve = new CDiagramCurveDlg(this, this);
  m_pList = new CDiagramListDlg(this, this);
  m_pInfo = new CDiagramInfoDlg(this, this);
  for (QWidget* page : {static_cast<QWidget*>(m_pStatus), static_cast<QWidget*>(m_pCurve),
                        static_cast<QWidget*>(m_pList), static_cast<QWidget*>(m_pInfo)})
    page->hide();
  LayOutPages();
  return TRUE;
}

void CPlugDlg::MoveWindow(const QRect& rect) {
  setGeometry(rect);
  LayOutPages();
}

void CPlugDlg::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayOutPages();
}

void CPlugDlg::LayOutPages() {
  const QRect r(0, kHeader, width(), std::max(0, height() - kHeader));
  for (QWidget* page : {static_cast<QWidget*>(m_pStatus), static_cast<QWidget*>(m_pCurve),
                        static_cast<QWidget*>(m_pList), static_cast<QWidget*>(m_pInfo)})
    if (page) page->setGeometry(r);
}

QWidget* CPlugDlg::GetStatusPage() { return m_pStatus; }

void CPlugDlg::Show(int nUserID, int nDevID, int nView, int nCmdShow) {
  (void)nUserID;
  if (nCmdShow != 5) {
    hide();
    return;
  }
  show();
  if (nDevID != m_nDevID) {
    m_nDevID = nDevID;
    m_nParamBits.fill(0);
    ClearPages();
  }
  LoadDevice();
  SetView(nView);
}

void CPlugDlg::SetView(int nView) {
  m_nView = nView;
  if (nView >= 1 && nView <= 4 && m_pStatus) {
    m_pStatus->setVisible(nView == 1);
    m_pCurve->setVisible(nView == 2);
    m_pList->setVisible(nView == 3);
    m_pInfo->setVisible(nView == 4);
  }
  Refresh();
}

void CPlugDlg::Refresh() {
  if (!m_pMsgClient) return;
  m_pMsgClient->m_nCurDevice = m_nDevID;
  CVxkDataGroup group;
  if (!m_pMsgClient->GetGroup(group, -1)) {
    m_nParamBits.fill(0);
    InitWatch(kModule, WATCH_ERROR);
    Watch("no avaiable data\n");
    return;
  }
  for (int i = 0; i < group.GetSize(); ++i) OnData(group.GetAt(i));
}

void CPlugDlg::OnData(const CVxkData& data) {
  if (m_bClosing) return;
  const UINT id = data.GetID();
  if (static_cast<int>(id >> 20) != m_nDevID) return;
  const UINT code = VxDataCode(id), kind = VxDataKind(id);
  if (data.GetType() == RD_long) SetParamValue(static_cast<int>(code), data.Get_long());
  if (kind == 5) {
    OnRatingValue(data);
    return;
  }
  if (kind == 6) {
    RouteData(data);
    return;
  }
  if (kind != 15) return;
  if (code == 0x1006 || code == 0x1012) {
    const char* text = data.GetType() == RD_string ? data.Get_string() : nullptr;
    const std::string address = text ? text : "";
    if (text && address != m_dev.address) {
      m_dev.address = address;
      if (m_pInfo) m_pInfo->SetAddress(address);
      update();
    }
  }
  RouteData(data);
}

void CPlugDlg::SetParamValue(int code, long value) {
  if (plugcore::IsPresenceId(code)) m_nParamBits[code - plugcore::kPresenceFirst] = static_cast<DWORD>(value);
}

void CPlugDlg::OnRatingValue(const CVxkData& data) {
  if (m_nView == 3 && m_pList) m_pList->OnData(data);
}

void CPlugDlg::RouteData(const CVxkData& data) {
  switch (m_nView) {
    case 1:
      if (m_pStatus) m_pStatus->OnData(data);
      break;
    case 2:
      if (m_pCurve) m_pCurve->OnData(data);
      break;
    case 3:
      if (m_pList) m_pList->OnData(data);
      break;
    default: break;
  }
}

BOOL CPlugDlg::TestParamBit(int code) const {
  return plugcore::TestParamBit(m_nParamBits.data(), code) ? TRUE : FALSE;
}

float CPlugDlg::GetAdjustK(UINT paraId) const {
  auto it = m_mapAdjustK.find(paraId);
  return it == m_mapAdjustK.end() ? 0.01f : it->second;
}

void CPlugDlg::ClearPages() {
  if (m_pStatus) m_pStatus->Clear();
  if (m_pCurve) m_pCurve->Clear();
  if (m_pList) m_pList->Clear();
}

void CPlugDlg::LoadDevice() {
  if (!m_pDB) return;
  const std::string sql =
      "select a.ab_name,a.ab_ip,a.ab_code,a.ab_pwd,a.ab_clock,a.ab_enable,a.ab_mac,a.ab_savetime,"
      "a.ab_dischargetime,a.ab_measurement,a.ab_memo,ifnull(b.a_name,'') as a_name,c.ab_t_name from t_ambrel a "
      "left join t_area b on a.a_id=b.a_id join t_ambrel_type c on a.ab_t_id=c.ab_t_id where a.ab_t_id=" +
      std::to_string(m_nTypeID) + " and a.ab_id=" + std::to_string(m_nDevID) + " limit 1";
  bool found = false;
  if (!m_pDB->Open(sql.c_str())) {
    WatchError("Open (%s) : Failed! \r\n", sql);
  } else if (m_pDB->GetRecordCount() <= 0 || !m_pDB->MoveFirst() || m_pDB->IsEof()) {
    WatchError("MoveFirst (%s) : Failed! \r\n", sql);
  } else {
    DeviceInfo d;
    d.deviceName = m_pDB->GetStringValue("ab_name");
    d.address = m_pDB->GetStringValue("ab_ip");
    d.code = m_pDB->GetIntValue("ab_code");
    d.verifyCode = m_pDB->GetStringValue("ab_pwd");
    d.clock = m_pDB->GetIntValue("ab_clock");
    d.enable = m_pDB->GetIntValue("ab_enable");
    d.mac = m_pDB->GetStringValue("ab_mac");
    d.saveTime = m_pDB->GetIntValue("ab_savetime");
    d.dischargeTime = m_pDB->GetFloatValue("ab_dischargetime");
    d.measurement = m_pDB->GetIntValue("ab_measurement");
    d.memo = m_pDB->GetStringValue("ab_memo");
    d.areaName = m_pDB->GetStringValue("a_name");
    d.typeName = m_pDB->GetStringValue("ab_t_name");
    m_dev = std::move(d);
    found = true;
  }
  if (found) m_nLoadedDev = m_nDevID;
  // Members of another device would show that device as this one.
  else if (m_nLoadedDev != m_nDevID) m_dev = DeviceInfo{}, m_nLoadedDev = m_nDevID;
  if (m_pInfo) m_pInfo->Fill(*this);
  update();
}

void CPlugDlg::LoadAdjustK() {
  m_mapAdjustK.clear();
  const std::string sql =
      "select p_id,p_adjustk from t_param where ab_t_id=" + std::to_string(m_nTypeID) + " order by p_id,p_index";
  if (!m_pDB->Open(sql.c_str())) {
    WatchError("Open (%s) : Failed! \r\n", sql);
    return;
  }
  if (m_pDB->GetRecordCount() <= 0 || !m_pDB->MoveFirst()) {
    WatchError("MoveFirst (%s) : Failed! \r\n", sql);
    return;
  }
  while (!m_pDB->IsEof()) {
    m_mapAdjustK.emplace(static_cast<UINT>(m_pDB->GetIntValue("p_id")), m_pDB->GetFloatValue("p_adjustk"));
    if (!m_pDB->MoveNext()) break;
  }
}

void CPlugDlg::OnDeviceChange(int nDevID, int nReason) {
  if (m_pMsgClient) m_pMsgClient->RemoveDevice(nDevID, nReason);
}

void CPlugDlg::SetData(CVxkDataGroup group) {
  if (m_pMsgClient) m_pMsgClient->SetData(std::move(group));
}

LRESULT CPlugDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PLUG_DATA) {
    plugcore::ForEachForwarded(wParam, lParam, [this](const CVxkData& v) { OnData(v); });
    return 1;
  }
  return 0;
}

void CPlugDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor band = vxgui::ColorFromRef(RGB(225, 225, 225));
  p.setPen(Qt::black);
  p.setBrush(band);
  p.drawRect(0, 0, width() - 1, kHeader - 1);
  p.setFont(vxgui::ResolveFont("Tahoma", 16, 600));
  const QString title = QString::fromUtf8(GetTranslateText("Device status")) + "-->" +
                        QString::fromStdString(m_dev.areaName) + "-->" + QString::fromStdString(m_dev.deviceName);
  p.drawText(QRect(20, 8, width() - 20, 18), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
  p.setFont(vxgui::ResolveFont("Tahoma", 13, 400));
  const int x = width() * 55 / 81;
  p.drawText(QRect(x, 23, width() - x, 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             QString::fromUtf8(GetTranslateText("IP address:")) + QString::fromStdString(m_dev.address));
}

void CPlugDlg::DestroyWindow() {
  if (m_bClosing) return;
  m_bClosing = true;
  // The client first: a value it is handing over is let through and ignored.
  m_pMsgClient.reset();
  delete m_pStatus;
  delete m_pCurve;
  delete m_pList;
  delete m_pInfo;
  m_pStatus = nullptr, m_pCurve = nullptr, m_pList = nullptr, m_pInfo = nullptr;
  m_pDB.reset();
  hide();
}

plugcore::WtxStatusParams StatusParams() {
  plugcore::WtxStatusParams p;
  p.module = kModule;
  p.shared = true;
  p.createContainer = [](QWidget* parent) -> plugcore::IPlugContainer* { return new CPlugDlg(parent); };
  return p;
}

}  // namespace WtxPemtic

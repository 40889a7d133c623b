#include "DevEnviDlg.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <cstdio>

#include "PlugCore/Presence.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/Color.h"
#include "VxSettings/CommonUtil.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxUps {

namespace {

constexpr int kConnection = 36767;

std::string Hundredths(const char* format, const CVxkData& value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, static_cast<double>(value.Get_long()) * 0.01);
  return buf;
}

}  // namespace

CDevEnviDlg::CDevEnviDlg(QWidget* parent, const PageContext& ctx)
    : CEnviPageBase(parent), m_pDB(ctx.db), m_variant(ctx.variant), m_nType(ctx.variant == Variant::ThreePhase ? 10 : 1) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  m_pBoardBox = new QGroupBox("Signal Collecting Board", this);
  m_pBoardBox->setObjectName("3042");
  m_pEnviBox = new QGroupBox("Environment Monitor", this);
  m_pEnviBox->setObjectName("3043");
  m_pBoard = new CColumnSortList(this);
  m_pBoard->setObjectName("24108");
  m_pEnvi = new QTreeWidget(this);
  m_pEnvi->setObjectName("24107");
  m_pEnvi->setRootIsDecorated(false);
  m_pEnvi->setUniformRowHeights(true);
  m_pEnvi->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pEnvi->setStyleSheet("QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }");
  for (const char* id : {"1", "2"}) {
    auto* button = new QPushButton(id[0] == '1' ? "OK" : "Cancel", this);
    button->setObjectName(id);
    button->hide();
  }
  const std::string name = GetTranslateText("Signal Name"), param = GetTranslateText("Signal Parameter"),
                    unit = GetTranslateText("Unit");
  m_pBoard->SetHeadings(name + ",150;" + param + ",130;" + unit + ",70;");
  const int widths[] = {150, 120, 80};
  const std::string captions[] = {name, param, unit};
  CCommonUtil().SetColumns(m_pEnvi, 3, widths, captions);
  TranslateWindow(this);
  m_bInit = true;
}

const char* CDevEnviDlg::Module() const {
  return m_variant == Variant::ThreePhase ? "Wtx_ThreeUPS.dll" : "Wtx_UPS.dll";
}

void CDevEnviDlg::LayOut() {
  const int w = width(), h = height();
  m_pBoardBox->setGeometry(plugcore::GridRect(w, h, 1, 1, 39, 53));
  m_pBoard->setGeometry(plugcore::GridRect(w, h, 2, 3, 37, 50));
  m_pEnviBox->setGeometry(plugcore::GridRect(w, h, 41, 1, 39, 53));
  m_pEnvi->setGeometry(plugcore::GridRect(w, h, 42, 3, 37, 50));
}

void CDevEnviDlg::resizeEvent(QResizeEvent* event) {
  CEnviPageBase::resizeEvent(event);
  if (m_bInit) LayOut();
}

void CDevEnviDlg::contextMenuEvent(QContextMenuEvent* event) {
  event->ignore();  // the container opens the device menu
}

void CDevEnviDlg::ShowPage(int nCmdShow) {
  if (nCmdShow != 0 && m_bInit) {
    if (QWidget* p = parentWidget()) setGeometry(0, 40, p->width(), p->height() - 40);
  }
  setVisible(nCmdShow != 0);
}

void CDevEnviDlg::SetDevice(int nDevID, const DWORD* pPresence) { InitListRow(nDevID, pPresence); }

void CDevEnviDlg::InitListRow(int nDevID, const DWORD* pPresence) {
  m_nDevID = nDevID;
  m_pPresence = pPresence;
  m_pBoard->DeleteAllItems();
  m_pEnvi->clear();
  m_states.clear();
  const std::string dev = std::to_string(nDevID), type = std::to_string(m_nType);
  if (!m_pDB) VX_WATCH_ERROR(Module(), "m_pDB");
  // Rows go in at the top: read in descending order they come out ascending.
  if (m_pDB &&
      m_pDB->Open(("select p_id,s_use,s_name,s_warn,s_cancelwarn from t_devenvistatus where ab_id=" + dev +
                   " and ab_t_id=" + type + " and s_use=1 and p_id>36735 and p_id<36752 order by p_id desc")
                      .c_str()) &&
      m_pDB->GetRecordCount() > 0 && m_pDB->MoveFirst()) {
    while (!m_pDB->IsEof()) {
      const int p = m_pDB->GetIntValue("p_id");
      const std::string name = std::string(" ") + m_pDB->GetStringValue("s_name");
      const std::string warn = m_pDB->GetStringValue("s_warn");
      const std::string cancel = m_pDB->GetStringValue("s_cancelwarn");
      m_pBoard->AddItem(name.c_str(), "", "");
      m_pBoard->SetItemData(0, static_cast<DWORD>(p));
      m_states[p] = StateTexts{name, warn, cancel};
      if (!m_pDB->MoveNext()) break;
    }
  }
  if (m_pDB &&
      m_pDB->Open(("select p_id,p_fielddesc,p_unit from t_devenviparam where ab_id=" + dev + " and ab_t_id=" + type +
                   " and p_use=1 order by p_id desc")
                      .c_str()) &&
      m_pDB->GetRecordCount() > 0 && m_pDB->MoveFirst()) {
    while (!m_pDB->IsEof()) {
      const std::string desc = std::string(" ") + m_pDB->GetStringValue("p_fielddesc");
      const std::string unit = std::string(" ") + m_pDB->GetStringValue("p_unit");
      m_pBoard->AddItem(desc.c_str(), "", unit.c_str());
      m_pBoard->SetItemData(0, static_cast<DWORD>(m_pDB->GetIntValue("p_id")));
      if (!m_pDB->MoveNext()) break;
    }
  }
  m_pBoard->AddItem(" 环境设备连接状态", "", "");
  m_pBoard->SetItemData(0, kConnection);
  m_states[kConnection] = StateTexts{" 环境设备连接状态", " 离线", " 连线"};
  if (!m_pDB) return;
  const std::string sql =
      "select p_cmdup,ab_t_id,ls_type,p_id,p_fielddesc,p_unit,p_memo from t_param where ab_t_id = " + type +
      " and p_id>=113 and p_id<=128 order by p_index";
  if (!m_pDB->Open(sql.c_str())) {
    InitWatch(Module(), WATCH_WARNING);
    Watch("m_pVxDBMgr->Open(%s)----------------->fail!", sql.c_str());
    return;
  }
  if (m_pDB->GetRecordCount() <= 0 || !m_pDB->MoveFirst() || m_pDB->IsEof()) {
    InitWatch(Module(), WATCH_WARNING);
    Watch("%s", "InitListRow->设备运行参数数据集为空！");
    return;
  }
  CCommonUtil util;
  while (!m_pDB->IsEof()) {
    const int p = m_pDB->GetIntValue("p_id");
    if (plugcore::TestParamBit(m_pPresence, p)) {
      const std::string texts[] = {m_pDB->GetStringValue("p_fielddesc"), "", m_pDB->GetStringValue("p_unit")};
      util.InsertRow(m_pEnvi, 3, texts, static_cast<DWORD>(p), 0, -1, 0);
    }
    if (!m_pDB->MoveNext()) break;
  }
}

int CDevEnviDlg::BoardRow(int p) const {
  for (int i = 0; i < m_pBoard->GetItemCount(); ++i)
    if (m_pBoard->GetItemData(i) == static_cast<DWORD>(p)) return i;
  return -1;
}

int CDevEnviDlg::EnviRow(int p) const {
  for (int i = 0; i < m_pEnvi->topLevelItemCount(); ++i)
    if (m_pEnvi->topLevelItem(i)->data(0, CCommonUtil::kItemDataRole).toUInt() == static_cast<DWORD>(p)) return i;
  return -1;
}

void CDevEnviDlg::OnDeviceData(int nParaId, const CVxkData& value) {
  (void)nParaId;
  if (VxDataKind(value.GetID()) != 6) return;
  const int p = static_cast<int>(VxDataCode(value.GetID()));
  if (!plugcore::TestParamBit(m_pPresence, p)) return;
  if (p >= 3969 && p <= 3976) {
    const int row = BoardRow(p);
    if (row >= 0) m_pBoard->SetItemText(row, 1, Hundredths(" %.1f", value).c_str());
  } else if (p == kConnection || (p >= 36736 && p <= 36751) || (p >= 36768 && p <= 36783)) {
    const int row = BoardRow(p);
    if (row < 0) return;
    const bool alarm = value.Get_short() == 1;
    auto it = m_states.find(p);
    const std::string text =
        it != m_states.end() ? (alarm ? it->second.warn : it->second.cancel) : (alarm ? " 告警" : " 正常");
    m_pBoard->SetRowColors(row, 3, RGB(0, 0, 0), alarm ? RGB(255, 0, 0) : RGB(255, 255, 255));
    m_pBoard->SetItemText(row, 1, text.c_str());
  } else if (p >= 113 && p <= 128) {
    const int row = EnviRow(p);
    if (row >= 0) m_pEnvi->topLevelItem(row)->setText(1, QString::fromStdString(Hundredths("%.1f", value)));
  }
}

}  // namespace WtxUps

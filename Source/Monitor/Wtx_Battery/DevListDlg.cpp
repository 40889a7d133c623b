#include "DevListDlg.h"

#include <QHeaderView>
#include <cmath>
#include <cstdio>

#include "GroupButton.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/Prompt.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxBattery {

namespace {

void Log(int level, const std::string& text) {
  InitWatch(kModule, level);
  Watch("%s", text.c_str());
}

}  // namespace

int CUPSListCtrl::OnCreateList() {
  if (plugcore::CGridListCtrl::OnCreateList() == -1) return -1;
  // Bitmap 131: open folder, closed folder, white and red document, network computer.
  const QPixmap strip = ResourceBitmap(131);
  if (strip.isNull()) return -1;
  std::vector<QPixmap> images;
  for (int i = 0; i < 5; ++i) images.push_back(strip.copy(i * 16, 0, 16, 16));
  SetSmallImageList(std::move(images));
  SetImageSize(16, 16);
  m_rows.clear();
  SetGridLines(true);
  const std::pair<const char*, int> columns[] = {
      {"Signal Name", 220}, {"Signal Parameter", 120}, {"Unit", 120}, {"Memo", 120}};
  for (int i = 0; i < 4; ++i) InsertColumn(i, GetTranslateText(columns[i].first), plugcore::LVCFMT_LEFT, columns[i].second);
  return 0;
}

void CUPSListCtrl::Init(CVxDB* pDB, int nTypeID) {
  m_pDB = pDB;
  QueryParams(nTypeID);
  m_nTypeID = nTypeID;
}

void CUPSListCtrl::QueryParams(int nTypeID) {
  m_params.clear();
  const std::string sql =
      "select p_id,p_adjustk,ab_t_id,p_cmdup,ls_type,p_fielddesc,p_unit,p_memo from t_param where (ab_t_id=" +
      std::to_string(nTypeID) + " or ab_t_id=-1) and p_listshow=1 order by p_id";
  if (!m_pDB || !m_pDB->Open(sql.c_str())) {
    InitWatch(kModule, WATCH_WARNING);
    Watch("m_pDB->GetVxDB()->Open(%s)---------fail!", sql.c_str());
  } else if (m_pDB->GetRecordCount() > 0 && m_pDB->MoveFirst()) {
    while (!m_pDB->IsEof()) {
      tagLISTPARAM p;
      p.ls_type = m_pDB->GetIntValue("ls_type");
      p.ab_t_id = m_pDB->GetIntValue("ab_t_id");
      p.p_id = m_pDB->GetIntValue("p_id");
      p.p_cmdup = m_pDB->GetIntValue("p_cmdup");
      p.p_adjustk = m_pDB->GetFloatValue("p_adjustk");
      p.p_fielddesc = m_pDB->GetStringValue("p_fielddesc");
      p.p_unit = m_pDB->GetStringValue("p_unit");
      p.p_memo = m_pDB->GetStringValue("p_memo");
      m_params.push_back(std::move(p));
      if (!m_pDB->MoveNext()) break;
    }
  }
  FilterParams();
}

void CUPSListCtrl::FilterParams() {
  m_present.clear();
  for (const tagLISTPARAM& p : m_params)
    if (plugcore::TestParamBit(m_pParamBits, p.p_id)) m_present.push_back(p);
}

void CUPSListCtrl::SetParamBits(const DWORD* pParamBits) {
  m_pParamBits = pParamBits;
  FilterParams();
}

float CUPSListCtrl::GetFactor(UINT nParamID, UINT nKind) const {
  for (const tagLISTPARAM& p : m_present)
    if (static_cast<UINT>(p.p_id) == nParamID && static_cast<UINT>(p.p_cmdup) == nKind) return p.p_adjustk;
  return 1.0f;
}

plugcore::CGridRow* CUPSListCtrl::RowOf(UINT key) const {
  auto it = m_rows.find(key);
  return it == m_rows.end() ? nullptr : it->second;
}

void CUPSListCtrl::InitializeGrid(int nTypeID, int nGroupNo, int nFirstCell, int nEndCell) {
  ResetAllRows();
  m_rows.clear();
  if (!m_pDB) {
    Log(WATCH_WARNING, "m_pDB is NULL\n");
    return;
  }
  const std::string sql = "select ab_t_id,ls_name,ls_type from t_listshowtype where ab_t_id=" +
                          std::to_string(nTypeID) + " and (ls_type=1 or (ls_type>" + std::to_string(nFirstCell + 9) +
                          " and ls_type<" + std::to_string(nEndCell + 10) + ")) order by ls_id";
  if (!m_pDB->Open(sql.c_str())) {
    InitWatch(kModule, WATCH_WARNING);
    Watch("m_pDB->Open(%s)----------------->fail!", sql.c_str());
    return;
  }
  struct Section {
    int type, ls;
    std::string name;
  };
  std::vector<Section> sections;
  if (m_pDB->GetRecordCount() > 0 && m_pDB->MoveFirst()) {
    while (!m_pDB->IsEof()) {
      sections.push_back({m_pDB->GetIntValue("ab_t_id"), m_pDB->GetIntValue("ls_type"), m_pDB->GetStringValue("ls_name")});
      if (!m_pDB->MoveNext()) break;
    }
  }
  if (sections.empty()) {
    Log(WATCH_WARNING, "InitializeGrid->设备运行参数数据集为空！");
    return;
  }
  auto* top = new plugcore::CGridRowData;
  top->m_strText = std::string(GetTranslateText("Bat group")) + " " + std::to_string(nGroupNo);
  top->m_nImage = 4;
  plugcore::CGridRow* root = CreateRowData(top);
  for (const Section& s : sections) {
    auto* folder = new plugcore::CGridRowData;
    folder->m_strText = s.name;
    plugcore::CGridRow* node = NewRowRecord(root, folder, FALSE);
    for (const tagLISTPARAM& p : m_params) {
      if (p.ls_type == 1 && (p.p_id - 4) / 7 + 1 != nGroupNo) continue;
      if (p.ab_t_id != s.type || p.ls_type != s.ls) continue;
      auto* rec = new plugcore::CGridRowData;
      rec->m_strText = p.p_fielddesc;
      rec->m_subTexts = {"?", p.p_unit, p.p_memo};
      rec->m_nImage = 2;
      m_rows[(static_cast<UINT>(p.p_cmdup) << 16) | static_cast<UINT>(p.p_id)] = NewRowRecord(node, rec, FALSE);
    }
  }
  UpdateRowCells(root, 0);
}

void CUPSListCtrl::GetSignalText(UINT nParamID, float fValue, std::string& strText, int* pColor) {
  const int d = ((static_cast<int>(nParamID) - 32896) % 128) % 8;
  const char* word;
  int color = 1;
  if (d == 6) {
    word = fValue == 1.0f ? "Discharging" : "Charging";
  } else if (fValue == 1.0f) {
    word = "Failure";
    color = 2;
  } else {
    word = "Normal";
  }
  strText = GetTranslateText(word);
  if (pColor) *pColor = color;
}

void CUPSListCtrl::SetRealData(const CVxkData* pData) {
  if (!pData) return;
  const UINT id = pData->GetID();
  const UINT kind = VxDataKind(id), p = VxDataCode(id), key = id & 0xFFFFF;
  const double f = GetFactor(p, kind);
  std::string text;
  int color = 0;
  switch (pData->GetType()) {
    case RD_char: text = std::string(1, pData->Get_char()); break;
    case RD_short:
    case RD_int:
    case RD_UINT: {
      const double v = std::trunc(pData->Get_double() * f + 0.5);
      GetSignalText(p, static_cast<float>(v), text, &color);
      break;
    }
    case RD_long:
    case RD_float: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.1f", pData->Get_double() * f);
      text = buf;
      color = 1;
      break;
    }
    case RD_string: {
      const char* s = pData->Get_string();
      text = s ? s : "";
      break;
    }
    default: {
      InitWatch(kModule, WATCH_ERROR);
      Watch("ListCtrl ....实时数据中，没有找到正确的数据类型匹配! 参数ID：%d\n", static_cast<int>(p));
      return;
    }
  }
  SetCellText(key, text, color);
}

void CUPSListCtrl::SetCellText(UINT nKey, const std::string& strText, int nColor) {
  plugcore::CGridRow* row = RowOf(nKey);
  if (!row) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("not find  %d\n", static_cast<int>(nKey));
    return;
  }
  const plugcore::CGridRowData* old = GetRowData(row);
  auto* rec = new plugcore::CGridRowData;
  if (old) {
    rec->m_strText = old->m_strText;
    rec->m_subTexts = old->m_subTexts;
  }
  if (rec->m_subTexts.empty()) rec->m_subTexts.resize(1);
  rec->m_subTexts[0] = strText;
  rec->m_nImage = nColor > 1 ? 3 : 2;
  SetRowData(row, rec);
}

int CUPSListCtrl::GetIcon(plugcore::CGridRow* row) {
  const plugcore::CGridRowData* data = GetRowData(row);
  if (data && data->m_nImage >= 0) return data->m_nImage;
  if (!HasChildren(row)) return 2;
  return IsCollapsed(row) ? 1 : 0;
}

CDevListDlg::CDevListDlg(QWidget* parent, CVxDB* db) : CBatteryPage(parent, "16013"), m_pDB(db) {}

BOOL CDevListDlg::CreateListDialog(int nTypeID) {
  m_list = new CUPSListCtrl;
  if (!m_list->Create(this, rect(), 256)) {
    delete m_list;
    m_list = nullptr;
    vxgui::MessageBox("CreateListDialog Error");
    return FALSE;
  }
  m_list->Init(m_pDB, nTypeID);
  return TRUE;
}

void CDevListDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_list) m_list->setGeometry(rect());
}

void CDevListDlg::SetParamBits(const DWORD* pParamBits) {
  if (m_list) m_list->SetParamBits(pParamBits);
}

void CDevListDlg::ShowGroup(int nGroup, int nFirst, int nEnd) {
  if (m_list) m_list->ShowGroup(nGroup, nFirst, nEnd);
}

void CDevListDlg::SetData(int nParaId, const CVxkData* value) {
  (void)nParaId;
  if (m_list) m_list->SetRealData(value);
}

}  // namespace WtxBattery

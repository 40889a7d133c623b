#include "UpsListCtrl.h"

#include <QImage>
#include <cmath>
#include <cstdio>

#include "VxAPI.h"
#include "VxDB.h"
#include "VxTranslate/VxTranslate.h"

static void InitPagesResource() { Q_INIT_RESOURCE(WtxUpsPages); }

namespace WtxUps {

namespace {

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

bool In(int p, int lo, int hi) { return p >= lo && p <= hi; }

}  // namespace

std::vector<QPixmap> ListImages() {
  InitPagesResource();
  const QImage strip(":/WtxUps/131.bmp");
  std::vector<QPixmap> out;
  if (strip.isNull()) return out;
  const QRgb mask = qRgb(0, 255, 255);
  for (int i = 0; i < strip.width() / 16; ++i) {
    QImage part = strip.copy(i * 16, 0, 16, 16).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if ((part.pixel(x, y) & 0xFFFFFF) == (mask & 0xFFFFFF)) part.setPixel(x, y, 0);
    out.push_back(QPixmap::fromImage(part));
  }
  return out;
}

CUpsParamList::CUpsParamList(Variant variant) : m_variant(variant) {}

const char* CUpsParamList::Module() const { return ThreePhase() ? "Wtx_ThreeUPS.dll" : "Wtx_UPS.dll"; }

void CUpsParamList::Log(int level, const char* text) const {
  InitWatch(Module(), level);
  Watch("%s", text);
}

void CUpsParamList::LogFailedOpen(const std::string& sql, bool signalQuery) const {
  InitWatch(Module(), WATCH_WARNING);
  if (!ThreePhase()) Watch("m_pVxDBMgr->Open(%s)----------------->fail!", sql.c_str());
  else if (signalQuery) Watch("m_pDB->Open (%s)------->Fail!", sql.c_str());
  else Watch("m_pDB->Open(%s)----------------->fail!", sql.c_str());
}

int CUpsParamList::OnCreateList() {
  std::vector<QPixmap> images = ListImages();
  if (images.size() < 5) return -1;
  SetSmallImageList(std::move(images));
  SetImageSize(16, 16);
  m_rows.clear();
  SetGridLines(true);
  InsertColumn(0, GetTranslateText("Signal Name"), plugcore::LVCFMT_LEFT, 220);
  InsertColumn(1, GetTranslateText("Signal Parameter"), plugcore::LVCFMT_LEFT, 120);
  InsertColumn(2, GetTranslateText("Unit"), plugcore::LVCFMT_LEFT, 120);
  InsertColumn(3, GetTranslateText("Memo"), plugcore::LVCFMT_LEFT, 120);
  return 0;
}

int CUpsParamList::GetRowImage(plugcore::CGridRow* row) {
  const plugcore::CGridRowData* d = GetRowData(row);
  if (!d) return 0;
  if (d->m_nImage != -1) return d->m_nImage;
  if (HasChildren(row)) return IsCollapsed(row) ? 1 : 0;
  return 2;
}

void CUpsParamList::SetDB(CVxDB* db, int nTypeID) {
  m_pDB = db;
  m_nTypeID = nTypeID;
  if (!db) {
    VX_WATCH_ERROR(Module(), "m_pDB");
    m_scales.Clear();
    return;
  }
  m_scales.Load(*db, nTypeID, Module(), plugcore::CScaleTable::kAnyKind);
}

void CUpsParamList::SetValuePtrs(const int* p33, const int* p48, const int* p62, const DWORD* presence) {
  m_p33 = p33, m_p48 = p48, m_p62 = p62;
  m_pPresence = presence;
}

void CUpsParamList::LoadDevice(int nTypeID, int nDevID) {
  // The status texts once per build: nothing in the suite writes them.
  m_status.Clear();
  if (!m_pDB) {
    VX_WATCH_ERROR(Module(), "m_pDB");
  } else if (!m_status.Load(*m_pDB, nTypeID)) {
    LogFailedOpen(plugcore::CStatusRows::Query(nTypeID), false);
  } else if (m_status.Empty()) {
    Log(WATCH_WARNING, ThreePhase() ? "设备运行参数数据集为空！" : "SelectDB-->设备运行参数数据集为空！");
  }
  InitListRow(nTypeID, nDevID);
  InitializeGrid(nTypeID);
}

void CUpsParamList::LoadDevice(const DWORD* presence, int nDevID) {
  m_pPresence = presence;
  LoadDevice(m_nTypeID, nDevID);
}

bool CUpsParamList::Skipped(int p) const {
  // Parameters of the phase blocks beyond the counts the adapter reports.
  struct Block {
    const int* count;
    int first, last, step;
  };
  for (const Block& b : {Block{m_p33, 34, 45, 4}, Block{m_p48, 49, 60, 4}, Block{m_p62, 63, 71, 3}}) {
    if (!b.count || *b.count < 0 || *b.count > 2) continue;
    if (In(p, b.first + b.step * *b.count, b.last)) return true;
  }
  return false;
}

BOOL CUpsParamList::InitListRow(int nTypeID, int nDevID) {
  m_nDevID = nDevID;
  m_params.clear();
  m_signals.clear();
  if (!m_pDB) {
    VX_WATCH_ERROR(Module(), "m_pDB");
    return FALSE;
  }
  const std::string dev = std::to_string(nDevID), type = std::to_string(nTypeID);
  const std::string signalSql =
      ThreePhase() ? "select ab_id,p_id,s_name,s_warn,s_cancelwarn from t_devsignalparam where s_use=1 and ab_id=" +
                         dev + " "
                   : "select p_id,ab_id,wd_id,s_name,s_warn,s_cancelwarn from t_devsignalparam where s_use=1 and "
                     "ab_id=" +
                         dev + " ";
  if (!m_pDB->Open(signalSql.c_str())) {
    LogFailedOpen(signalSql, true);
  } else if (m_pDB->GetRecordCount() > 0 && m_pDB->MoveFirst()) {
    while (!m_pDB->IsEof()) {
      Signal s;
      s.name = m_pDB->GetStringValue("s_name");
      s.warn = m_pDB->GetStringValue("s_warn");
      s.cancel = m_pDB->GetStringValue("s_cancelwarn");
      m_signals[m_pDB->GetIntValue("p_id")] = std::move(s);
      if (!m_pDB->MoveNext()) break;
    }
  }
  const std::string sql =
      ThreePhase() ? "select p_cmdup,ab_t_id,ls_type,p_id,p_fielddesc,p_unit,p_memo from t_param where (ab_t_id = " +
                         type + " or ab_t_id = -1) and p_cmdup=6 order by p_id"
                   : "select p_cmdup,ab_t_id,ls_type,p_id,p_fielddesc,p_unit,p_memo from t_param where ab_t_id = " +
                         type + " and p_listshow=1 order by p_id";
  if (!m_pDB->Open(sql.c_str())) {
    LogFailedOpen(sql, false);
    return FALSE;
  }
  if (m_pDB->GetRecordCount() <= 0 || !m_pDB->MoveFirst() || m_pDB->IsEof()) {
    Log(WATCH_WARNING, ThreePhase() ? "设备运行参数数据集为空！" : "InitListRow->设备运行参数数据集为空！");
    return FALSE;
  }
  while (!m_pDB->IsEof()) {
    Param prm;
    prm.kind = m_pDB->GetIntValue("p_cmdup");
    prm.typeId = m_pDB->GetIntValue("ab_t_id");
    prm.lsType = m_pDB->GetIntValue("ls_type");
    prm.paraId = m_pDB->GetIntValue("p_id");
    prm.desc = m_pDB->GetStringValue("p_fielddesc");
    prm.unit = m_pDB->GetStringValue("p_unit");
    prm.memo = m_pDB->GetStringValue("p_memo");
    bool keep = !(ThreePhase() && Skipped(prm.paraId)) && plugcore::TestParamBit(m_pPresence, prm.paraId);
    if (keep && prm.lsType == 7 && !m_signals.empty()) {
      auto it = m_signals.find(prm.paraId);
      if (it == m_signals.end()) keep = false;
      else prm.desc = it->second.name;
    }
    if (keep) m_params.push_back(std::move(prm));
    if (!m_pDB->MoveNext()) break;
  }
  return TRUE;
}

BOOL CUpsParamList::InitializeGrid(int nTypeID) {
  DeleteAllRows();
  m_rows.clear();
  if (!m_pDB) {
    VX_WATCH_ERROR(Module(), "m_pDB");
    return FALSE;
  }
  const std::string sql =
      "select ab_t_id,ls_name,ls_type from t_listshowtype where ab_t_id = " + std::to_string(nTypeID) +
      " order by ls_id";
  if (!m_pDB->Open(sql.c_str())) {
    LogFailedOpen(sql, false);
    return FALSE;
  }
  if (m_pDB->GetRecordCount() <= 0 || !m_pDB->MoveFirst() || m_pDB->IsEof()) {
    Log(WATCH_WARNING, ThreePhase() ? "设备运行参数数据集为空！" : "InitializeGrid->设备运行参数数据集为空！");
    return FALSE;
  }
  struct Group {
    int typeId, lsType;
    std::string name;
  };
  std::vector<Group> groups;
  while (!m_pDB->IsEof()) {
    groups.push_back({m_pDB->GetIntValue("ab_t_id"), m_pDB->GetIntValue("ls_type"), m_pDB->GetStringValue("ls_name")});
    if (!m_pDB->MoveNext()) break;
  }
  auto* rootData = new plugcore::CGridRowData;
  rootData->m_strText = GetTranslateText("Show Sort");
  rootData->m_nImage = 4;
  plugcore::CGridRow* root = InsertRootRow(rootData);
  for (const Group& g : groups) {
    auto* groupData = new plugcore::CGridRowData;
    groupData->m_strText = g.name;
    plugcore::CGridRow* group = InsertChildRow(root, groupData, FALSE);
    for (const Param& prm : m_params) {
      if (prm.lsType != g.lsType || prm.typeId != g.typeId) continue;
      auto* d = new plugcore::CGridRowData;
      d->m_strText = prm.desc;
      d->m_subTexts = {"?", prm.unit, prm.memo};
      d->m_nImage = 2;
      m_rows[(static_cast<DWORD>(prm.kind) << 16) | static_cast<DWORD>(prm.paraId)] = InsertChildRow(group, d, FALSE);
    }
  }
  Expand(root, 0);
  return TRUE;
}

plugcore::CGridRow* CUpsParamList::RowOf(DWORD key) const {
  auto it = m_rows.find(key);
  return it == m_rows.end() ? nullptr : it->second;
}

float CUpsParamList::GetAdjustK(int p, int kind) const { return m_scales.Lookup(p, kind, 1.0f); }

int CUpsParamList::FindSignalText(int p, int n, std::string& name, std::string& state) const {
  if (m_signals.empty()) return 2;
  auto it = m_signals.find(p);
  if (it == m_signals.end()) return 0;
  name = it->second.name;
  state = n == 1 ? it->second.warn : it->second.cancel;
  return 1;
}

bool CUpsParamList::SelectDB(int p, double value, std::string& text, int& level) const {
  const plugcore::CStatusRows::Row* row = m_status.Match(p, static_cast<float>(value));
  if (!row) return false;
  text = row->name;
  level = row->level;
  return true;
}

std::string CUpsParamList::FormatValue(int p, double value, int kind, int& level) {
  if (kind == 5) return Fixed(value, 2);
  const int n = static_cast<int>(value);
  std::string name, state;
  if (FindSignalText(p, n, name, state) == 1) {
    if (n == 1) level = 2;
    return state;
  }
  std::string text;
  if (SelectDB(p, value, text, level)) return text;
  return Fixed(value, 2);
}

void CUpsParamList::OnDeviceData(const CVxkData& value) {
  const UINT id = value.GetID();
  const int kind = static_cast<int>((id >> 16) & 0xF);
  const int p = static_cast<int>(id & 0xFFFF);
  const DWORD key = id & 0xFFFFF;
  const double factor = GetAdjustK(p, kind);
  if (ThreePhase() && !plugcore::TestParamBit(m_pPresence, p)) return;
  int level = 1;
  std::string text;
  auto whole = [&](double v) { return ThreePhase() ? v * factor : std::trunc(v * factor + 0.5); };
  switch (value.GetType()) {
    case RD_char:
      text = std::string(1, value.Get_char());
      level = 0;
      break;
    case RD_short: text = FormatValue(p, whole(value.Get_short()), kind, level); break;
    case RD_int: text = FormatValue(p, whole(value.Get_int()), kind, level); break;
    case RD_UINT: text = FormatValue(p, whole(value.Get_UINT()), kind, level); break;
    case RD_long: {
      const double v = static_cast<double>(value.Get_long()) * factor;
      if (!ThreePhase() || In(p, 21, 25) || p == 46 || p == 72 || p == 77) text = FormatValue(p, v, kind, level);
      else if (p == 32 || p == 33 || p == 48 || p == 62) text = Fixed(v, 0);
      else text = Fixed(v, 2);
      break;
    }
    case RD_float: text = FormatValue(p, static_cast<double>(value.Get_float()) * factor, kind, level); break;
    case RD_string: {
      const char* s = value.Get_string();
      text = s ? s : "";
      level = 0;
      break;
    }
    default:
      InitWatch(Module(), WATCH_ERROR);
      Watch("ListCtrl ....实时数据中，没有找到正确的数据类型匹配! 参数ID：%d\n", p);
      return;
  }
  SetValueText(key, text, level);
}

void CUpsParamList::SetValueText(DWORD key, const std::string& text, int level) {
  plugcore::CGridRow* row = RowOf(key);
  if (!row) {
    InitWatch(Module(), WATCH_ERROR);
    Watch("not find  %d\n", static_cast<int>(key));
    return;
  }
  plugcore::CGridRowData* d = GetRowData(row);
  if (d->m_subTexts.empty()) d->m_subTexts.resize(1);
  d->m_subTexts[0] = text;
  d->m_nImage = level > 1 ? 3 : 2;
  SetRowData(row, d);
}

}  // namespace WtxUps

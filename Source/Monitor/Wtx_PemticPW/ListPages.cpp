#include <QKeyEvent>
#include <cstdio>

#include "Pages.h"
#include "PlugDlg.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/DialogUnits.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/ResolveFont.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxPemtic {

namespace {

void WatchError(const char* fmt, const std::string& arg = {}) {
  InitWatch(kModule, WATCH_ERROR);
  Watch(fmt, arg.c_str());
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The five row pictures of bitmap 1008: 0 open group, 1 closed group, 2 normal, 3
// alarm, 4 root; none when the bitmap is missing.
std::vector<QPixmap> RowPictures() {
  const QPixmap strip = ResourceBitmap(1008);
  std::vector<QPixmap> out;
  if (strip.width() < 5 * 16 || strip.height() < 16) return out;
  for (int i = 0; i < 5; ++i) out.push_back(strip.copy(i * 16, 0, 16, 16));
  return out;
}

}  // namespace

CTreeListCtrl::CTreeListCtrl(QWidget* parent) : plugcore::CGridListCtrl(parent) {
  SetCellTextColours(true);
  SetFitRule(plugcore::FitRule::Strict);
  QFont f = vxgui::ResolveFont("Tahoma", 12, 400);
  SetOwnFont(f);
}

CDevListCtrl::CDevListCtrl(QWidget* parent) : CTreeListCtrl(parent) {}

int CDevListCtrl::OnCreateList() {
  std::vector<QPixmap> pictures = RowPictures();
  if (pictures.empty()) return -1;
  SetSmallImageList(std::move(pictures));
  SetImageSize(16, 16);
  SetGridLines(true);
  for (const char* c : {"Signal Name", "Signal Parameter", "Unit", "Memo"})
    InsertColumn(GetColumnCount(), GetTranslateText(c), plugcore::LVCFMT_LEFT, 220);
  return 0;
}

int CDevListCtrl::GetItemImage(CTreeListItem* row) {
  if (!row) return 0;
  if (row->m_pData && row->m_pData->m_nImage >= 0) return row->m_pData->m_nImage;
  if (HasChildren(row)) return IsCollapsed(row) ? 1 : 0;
  return 2;
}

void CDevListCtrl::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  CTreeListCtrl::keyPressEvent(event);
}

BOOL CDevListCtrl::Load(CVxDB* db, int nTypeID) {
  auto* rootInfo = new CTreeListItemInfo;
  rootInfo->m_strText = GetTranslateText("Show Sort");
  rootInfo->m_nImage = 4;
  m_root = InsertRootItem(rootInfo);
  if (!db) return FALSE;
  // The status texts once: a value never costs a query.
  m_status.Load(*db, nTypeID);

  std::map<int, CTreeListItem*> groups;
  std::map<int, int> groupKind;
  std::string sql =
      "select ls_type,ls_name from t_listshowtype where ab_t_id=" + std::to_string(nTypeID) + " order by ls_name";
  if (!db->Open(sql.c_str())) {
    WatchError("Open %s : Failed! \r\n", sql);
    return FALSE;
  }
  if (db->GetRecordCount() <= 0 || !db->MoveFirst()) {
    WatchError("MoveFirst Failed! \r\n");
    return FALSE;
  }
  while (!db->IsEof()) {
    auto* info = new CTreeListItemInfo;
    info->m_strText = db->GetStringValue("ls_name");
    const int type = db->GetIntValue("ls_type");
    groups.emplace(type, InsertItem(m_root, info, FALSE));
    if (!db->MoveNext()) break;
  }

  sql = "select p_id,p_cmdup,p_fielddesc,ls_type,p_unit,p_listshow,p_memo from t_param where ab_t_id=" +
        std::to_string(nTypeID) + " order by p_fielddesc";
  if (!db->Open(sql.c_str())) {
    WatchError("Open (%s) : Failed! \r\n", sql);
    return FALSE;
  }
  if (db->GetRecordCount() <= 0 || !db->MoveFirst()) {
    WatchError("MoveFirst (%s) : Failed! \r\n", sql);
    return FALSE;
  }
  while (!db->IsEof()) {
    const int lsType = db->GetIntValue("ls_type");
    auto g = groups.find(lsType);
    if (db->GetIntValue("p_listshow") != 0 && g != groups.end()) {
      auto* info = new CTreeListItemInfo;
      info->m_strText = db->GetStringValue("p_fielddesc");
      info->m_subTexts = {"?", db->GetStringValue("p_unit"), db->GetStringValue("p_memo")};
      for (int c = 0; c < 3; ++c) info->m_cellColours[c] = kWhite, info->m_textColours[c] = kBlack;
      const UINT kind = lsType == 4 ? 6u : static_cast<UINT>(db->GetIntValue("p_cmdup"));
      const UINT key = (kind << 16) | static_cast<UINT>(db->GetIntValue("p_id"));
      CTreeListItem* item = InsertItem(g->second, info, FALSE);
      m_rows.emplace(key, item);
    }
    if (!db->MoveNext()) break;
  }
  Expand(m_root, GetCurIndex(m_root));
  return TRUE;
}

CTreeListItem* CDevListCtrl::RowOf(UINT key) const {
  auto it = m_rows.find(key);
  return it == m_rows.end() ? nullptr : it->second;
}

void CDevListCtrl::ClearRow(CTreeListItem* row) {
  CTreeListItemInfo* info = GetRowData(row);
  if (!info) return;
  info->m_nImage = 2;
  if (info->m_subTexts.empty()) info->m_subTexts.resize(1);
  info->m_subTexts[0] = "?";
  info->m_cellColours[0] = kWhite;
  info->m_textColours[0] = kBlack;
}

void CDevListCtrl::Clear() {
  for (auto& [key, row] : m_rows) ClearRow(row);
  viewport()->update();
}

void CDevListCtrl::SetValue(CVxDB* db, int nTypeID, const CVxkData& data, CPlugDlg* plug) {
  (void)db, (void)nTypeID;
  CTreeListItem* row = RowOf(data.GetID() & 0xFFFFF);
  if (!row) {
    WatchError("nParamID is not right \r\n");
    return;
  }
  CTreeListItemInfo* info = GetRowData(row);
  if (!info) {
    WatchError("pItemInfo is null \r\n");
    return;
  }
  float value;
  switch (data.GetType()) {
    case RD_short: case RD_WORD: case RD_int: case RD_UINT: case RD_long: case RD_DWORD: case RD_float:
      value = data.Get_float();
      break;
    case RD_char: case RD_string: value = 1.0f; break;
    default: return;
  }
  const int code = static_cast<int>(VxDataCode(data.GetID()));
  if (info->m_subTexts.empty()) info->m_subTexts.resize(1);
  std::string& cell = info->m_subTexts[0];
  if (!plug->TestParamBit(code)) {
    cell = "?";
    info->m_cellColours[0] = kWhite, info->m_textColours[0] = kBlack;
  } else if (!m_status.Empty() && m_status.Has(code)) {
    const plugcore::CStatusRows::Row* match = m_status.Match(code, value);
    if (!match) return;
    cell = match->name;
    info->m_cellColours[0] = kWhite;
    info->m_nImage = match->level < 2 ? 2 : 3;
    info->m_textColours[0] = match->level < 2 ? kBlack : RGB(255, 0, 0);
  } else {
    if (data.GetType() == RD_string) {
      const char* s = data.Get_string();
      cell = s ? s : "";
    } else if (data.GetType() == RD_char) {
      cell = std::string(1, data.Get_char());
    } else {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value) * plug->GetAdjustK(static_cast<UINT>(code)));
      cell = buf;
    }
    info->m_cellColours[0] = kWhite, info->m_textColours[0] = RGB(0, 0, 230);
  }
  // The new contents show at once.
  viewport()->update();
}

CDiagramListDlg::CDiagramListDlg(QWidget* parent, CPlugDlg* plug) : QWidget(parent), m_plug(plug) {
  setObjectName("1006");
  setFont(vxgui::CDialogUnits::TemplateFont("Tahoma", 9));
  auto* list = new CDevListCtrl;
  if (!list->Create(this, QRect(0, 0, 1, 1), 256)) {
    delete list;
    vxgui::MessageBox("Create DevListCtrl Failed!");
    return;
  }
  m_pList = list;
  m_pList->Load(plug->DB(), plug->TypeID());
}

void CDiagramListDlg::Clear() {
  if (m_pList) m_pList->Clear();
}

void CDiagramListDlg::OnData(const CVxkData& data) {
  if (m_pList) m_pList->SetValue(m_plug->DB(), m_plug->TypeID(), data, m_plug);
  else WatchError("nParamID is not right \r\n");
}

void CDiagramListDlg::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (m_pList) m_pList->setGeometry(rect());
}

// ---- information page ----

namespace {
struct InfoField {
  int id, x, y, cx, cy, label;
  const char* text;
  int unit;
  const char* unitText;
};
constexpr InfoField kFields[13] = {
    {1000, 119, 10, 57, 14, 1013, "Name", 0, nullptr},
    {1001, 292, 10, 57, 14, 1020, "Code", 0, nullptr},
    {1002, 119, 31, 57, 14, 1014, "Area", 0, nullptr},
    {1003, 292, 30, 57, 14, 1021, "Type", 0, nullptr},
    {1004, 119, 54, 57, 14, 1015, "IP Address", 0, nullptr},
    {1005, 292, 52, 57, 14, 1022, "Verfiy code", 0, nullptr},
    {1006, 119, 78, 57, 14, 1016, "Inverval of save history data", 1089, "Min"},
    {1007, 292, 76, 57, 14, 1023, "Request data every", 1087, "Sec"},
    {1008, 119, 103, 57, 14, 1017, "Remaining time for discharge less than", -1, "%"},
    {1009, 292, 102, 57, 14, 1024, "Battery maintenance time", 1088, "Hour"},
    {1010, 119, 128, 57, 14, 1018, "Dispark", 0, nullptr},
    {1011, 291, 128, 77, 14, 1025, "MAC Address", 0, nullptr},
    {1012, 71, 151, 299, 35, 1019, "Remark", 0, nullptr},
};
}  // namespace

CDiagramInfoDlg::CDiagramInfoDlg(QWidget* parent, CPlugDlg* plug) : QWidget(parent) {
  (void)plug;
  setObjectName("1007");
  setFont(vxgui::CDialogUnits::TemplateFont("Tahoma", 9));
  setAutoFillBackground(true);
  resize(DlgRect(0, 0, 387, 194).size());
  m_anchor.SetOwner(this);
  m_anchor.SetInitialSize(width(), height());
  m_anchor.SetMinSize(width(), height());
  for (const InfoField& f : kFields) {
    const QRect r = DlgRect(f.x, f.y, f.cx, f.cy);
    const int labelLeft = f.x < 200 ? 8 : 182;
    auto* label = new QLabel(f.text, this);
    label->setObjectName(QString::number(f.label));
    label->setGeometry(DlgRect(labelLeft, f.y + 2, f.x - labelLeft - 3, 10));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labels[f.label] = label;
    if (f.id == 1012) {
      m_memo = new QTextEdit(this);
      m_memo->setObjectName("1012");
      m_memo->setReadOnly(true);
      m_memo->setAcceptRichText(false);
      m_memo->setGeometry(r);
    } else {
      auto* e = new QLineEdit(this);
      e->setObjectName(QString::number(f.id));
      e->setReadOnly(true);
      e->setGeometry(r);
      // The verify code is never shown: one mask character per character.
      if (f.id == 1005) e->setEchoMode(QLineEdit::Password);
      m_fields[f.id] = e;
    }
    if (f.unitText) {
      auto* u = new QLabel(f.unitText, this);
      u->setObjectName(QString::number(f.unit));
      u->setGeometry(DlgRect(f.x + f.cx + 3, f.y + 2, 20, 10));
      if (f.unit > 0) m_labels[f.unit] = u;
    }
  }
  TranslateLabels();
  m_anchor.SetMode(CAnchorLayout::kScale);
  m_anchor.AddAllChildren();
}

void CDiagramInfoDlg::TranslateLabels() {
  for (auto& [id, label] : m_labels)
    label->setText(QString::fromUtf8(GetTranslateText(label->text().toUtf8().constData())));
}

QLineEdit* CDiagramInfoDlg::Field(int id) const {
  auto it = m_fields.find(id);
  return it == m_fields.end() ? nullptr : it->second;
}

QString CDiagramInfoDlg::FieldText(int id) const {
  if (id == 1012) return m_memo ? m_memo->toPlainText() : QString();
  QLineEdit* e = Field(id);
  return e ? e->displayText() : QString();
}

void CDiagramInfoDlg::Fill(const CPlugDlg& plug) {
  const DeviceInfo& d = plug.Device();
  auto set = [this](int id, const std::string& s) {
    if (QLineEdit* e = Field(id)) e->setText(QString::fromStdString(s));
  };
  set(1000, d.deviceName);
  set(1001, std::to_string(d.code));
  set(1002, d.areaName);
  set(1003, d.typeName);
  set(1004, d.address);
  set(1005, d.verifyCode);
  set(1006, std::to_string(d.saveTime));
  set(1007, std::to_string(d.clock));
  set(1008, std::to_string(d.measurement));
  set(1009, std::to_string(static_cast<int>(d.dischargeTime)));
  set(1010, std::to_string(d.enable));
  set(1011, d.mac);
  if (m_memo) m_memo->setPlainText(QString::fromStdString(d.memo));
}

void CDiagramInfoDlg::SetAddress(const std::string& text) {
  if (QLineEdit* e = Field(1004)) e->setText(QString::fromStdString(text));
}

void CDiagramInfoDlg::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  m_anchor.PageResized(width(), height());
}

}  // namespace WtxPemtic

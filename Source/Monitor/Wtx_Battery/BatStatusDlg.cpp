#include "BatStatusDlg.h"

#include <QFrame>
#include <algorithm>
#include <cstdio>

#include "GroupButton.h"
#include "VxGUI/DialogUnits.h"
#include "VxGUI/HtmlText.h"
#include "VxGUI/PPToolTip.h"
#include "VxSettings/CommonUtil.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"

namespace WtxBattery {

namespace {

constexpr int kAnalogueFirst = 129, kAnalogueLast = 1072;
constexpr int kStatusFirst = 32896, kStatusLast = 33918;
// Image index to icon resource.
constexpr UINT kIcons[5] = {241, 229, 233, 28000, 231};

std::string Tr(const char* text) { return GetTranslateText(text); }

std::string Format(const char* format, const std::string& a, double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, a.c_str(), v);
  return buf;
}

std::string Line(bool red, const char* label, const char* word) {
  return std::string("<font color=") + (red ? "red" : "black") + " size=11pt ><t>" + vxgui::HtmlEscape(Tr(label)) +
         ":" + vxgui::HtmlEscape(Tr(word)) + ";<br></font>";
}

}  // namespace

CellTarget AnalogueCell(int p) {
  if (p < kAnalogueFirst || p > kAnalogueLast) return {};
  const int o = p - kAnalogueFirst;
  // 16 cells x 3 values use offsets 0..47 of each 128-id block; the rest would alias
  // cells of the next block.
  if (o % 128 >= 48) return {};
  const int c = (o / 128) * 16 + (o % 128) / 3 + 1;
  if (c > 128) return {};
  return {c, (p - 1) % 128 % 3};
}

CellTarget StatusCell(int p) {
  if (p < kStatusFirst || p > kStatusLast) return {};
  const int o = p - kStatusFirst;
  return {(o / 128) * 16 + (o % 128) / 8 + 1, o % 8};
}

int CellIcon(const tagCELLINFO& r) {
  if (r.nNetStatus == 1) return 0;
  if (r.nBad == 1) return 4;
  if (r.nVolLow == 1) return 3;
  if (r.nCurStatus == 1 || r.nTempStatus == 1 || r.nVolStatus != 0) return 2;
  return 1;
}

CBatStatusDlg::CBatStatusDlg(QWidget* parent, const plugcore::CScaleTable* scales)
    : CBatteryPage(parent, "221"), m_scales(scales) {
  const vxgui::CDialogUnits du("宋体", 9);
  setFont(vxgui::CDialogUnits::TemplateFont("宋体", 9));
  auto label = [&](UINT id, int y, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    if (id) l->setObjectName(QString::number(id));
    l->setGeometry(du.Rect(2, y, 84, 10));
    m_labels[id] = l;
    return l;
  };
  label(28034, 7, "Bat group 1");
  label(28002, 24, "");
  label(28003, 40, "");
  label(28036, 56, "");
  label(28037, 72, "");
  label(28038, 88, "");
  label(28039, 104, "Low-voltage items:N/A");
  label(28040, 120, "");
  auto* line = new QFrame(this);
  line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  line->setGeometry(du.Rect(2, 135, 84, 1));
  label(1186, 141, "Explanatory cutline:")->setGeometry(du.Rect(2, 141, 83, 9));
  struct Legend {
    UINT icon, text, res;
    int y;
    const char* caption;
  } legends[] = {{1181, 1183, 229, 155, "Normal"},     {1191, 1192, 231, 177, "Bad"},
                 {1182, 1184, 233, 199, "Failure"},    {1180, 1185, 28000, 220, "Voltage low"},
                 {1189, 1190, 241, 241, "Unknown"}};
  for (const Legend& l : legends) {
    auto* icon = new QLabel(this);
    icon->setObjectName(QString::number(l.icon));
    icon->setPixmap(ResourceBitmap(l.res));
    icon->setGeometry(du.X(4), du.Y(l.y), 32, 32);
    auto* text = new QLabel(QString::fromUtf8(l.caption), this);
    text->setObjectName(QString::number(l.text));
    text->setGeometry(du.X(28), du.Y(l.y + 6), du.X(56), du.Y(10));
  }
  m_list = new QListWidget(this);
  m_list->setObjectName("1160");
  m_list->setViewMode(QListView::IconMode);
  m_list->setIconSize(QSize(32, 32));
  m_list->setResizeMode(QListView::Adjust);
  m_list->setMovement(QListView::Static);
  m_list->setGridSize(QSize(64, 56));
  m_list->setMouseTracking(true);
  m_voltage = Tr("Total Voltage");
  m_current = Tr("Total Current");
  m_total = Tr("Total items");
  m_unusual = Tr("Unusual items");
  m_damaged = Tr("Damaged items");
  m_low = Tr("Low-voltage items");
  m_offline = Tr("Offline items");
  m_group = Tr("Bat group");
  m_tooltip = new CPPToolTip(
      m_list->viewport(), ":/Wtx_Battery/",
      [this](QPoint at, QPoint* where) -> std::string {
        QListWidgetItem* item = m_list->itemAt(at);
        if (!item) return {};
        *where = at;
        const int c = item->data(CCommonUtil::kItemDataRole).toInt();
        return CellTooltipHtml(c, m_now ? m_now() : QTime::currentTime());
      },
      TipParams());
  TranslateWindow(this);
  ClearCells();
}

CBatStatusDlg::~CBatStatusDlg() = default;

void CBatStatusDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The cells start right of the group column, which a wider resolved font makes
  // wider than the template's 130 pixels.
  const int x = std::max(130, m_labels[28034]->geometry().right() + 4);
  m_list->setGeometry(x, 0, width() - x, height() - 2);
}

QString CBatStatusDlg::Text(UINT id) const {
  auto it = m_labels.find(id);
  return it == m_labels.end() ? QString() : it->second->text();
}

void CBatStatusDlg::SetText(UINT id, const std::string& text) {
  auto it = m_labels.find(id);
  if (it != m_labels.end()) it->second->setText(QString::fromStdString(text));
}

void CBatStatusDlg::SetDevice(int nUserID, int nDevID, const std::string& strName, const DWORD* pParamBits,
                              const int* pGroupNo) {
  m_nDevID = -1;
  if (nDevID <= 0) return;
  m_nUserID = nUserID;
  m_nDevID = nDevID;
  m_strName = strName;
  m_pParamBits = pParamBits;
  ClearCells();
  m_pGroupNo = pGroupNo;
  UpdateShowMask();
}

void CBatStatusDlg::SetCellRange(int nFirstCell, int nEndCell) {
  m_nFirst = nFirstCell;
  m_nEnd = nEndCell;
  ClearCells();
  SetText(28034, m_group + " " + std::to_string(GroupNo()));
  FillCells();
}

void CBatStatusDlg::SetData(int nParamID, const CVxkData& data) {
  if (VxDataKind(data.GetID()) != 6) return;
  const int g = GroupNo();
  const int p = nParamID;
  const double v = static_cast<double>(data.Get_long()) * GetFactor(p);
  const auto count = [&](const std::string& label) {
    return label + ":" + std::to_string(static_cast<int>(v + 0.5));
  };
  if (g >= 1 && p == 7 * g - 2) SetText(28002, Format("%s:%.1fV", m_voltage, v));
  else if (g >= 1 && p == 7 * g - 1) SetText(28003, Format("%s:%.1fA", m_current, v));
  else if (g >= 1 && p == 7 * g - 3) SetText(28036, count(m_total));
  else if (g >= 1 && p == 7 * g) SetText(28037, count(m_unusual));
  else if (g >= 1 && p == 7 * g + 1) SetText(28038, count(m_damaged));
  else if (g >= 1 && p == 7 * g + 2) SetText(28039, count(m_low));
  else if (g >= 1 && p == 7 * g + 3) SetText(28040, count(m_offline));
  else if (p >= kAnalogueFirst && p <= kAnalogueLast) SetCellValue(p, data);
  else if (p >= kStatusFirst && p <= kStatusLast) SetCellStatus(p, data);
}

void CBatStatusDlg::SetCellValue(int p, const CVxkData& data) {
  const CellTarget t = AnalogueCell(p);
  if (!t.cell || t.cell < m_nFirst || t.cell >= m_nEnd) return;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  tagCELLINFO& rec = m_cells[t.cell];
  const float v = static_cast<float>(data.Get_long()) * GetFactor(p);
  (t.index == 0 ? rec.fVoltage : t.index == 1 ? rec.fCurrent : rec.fTemperature) = v;
}

void CBatStatusDlg::SetCellStatus(int p, const CVxkData& data) {
  const CellTarget t = StatusCell(p);
  if (!t.cell || t.cell < m_nFirst || t.cell >= m_nEnd || t.index > 6) return;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // The stored record itself: its row stays the one row of the cell.
  tagCELLINFO& rec = m_cells[t.cell];
  int* flags[7] = {&rec.nCurStatus, &rec.nTempStatus, &rec.nVolLow, &rec.nVolStatus,
                   &rec.nBad,       &rec.nNetStatus,  &rec.nCurDirection};
  *flags[t.index] = data.Get_short();
  ShowCell(rec, t.cell);
}

int CBatStatusDlg::ShowCell(tagCELLINFO& rec, int c) {
  const int image = CellIcon(rec);
  if (rec.nItem >= 0) {
    if (rec.nImage != image) {
      if (QListWidgetItem* item = m_list->item(rec.nItem)) {
        item->setIcon(QIcon(ResourceBitmap(kIcons[image])));
        item->setData(CCommonUtil::kItemImageRole, image);
      }
    }
  } else {
    const std::string text = Tr("Bat") + " " + std::to_string(c);
    CCommonUtil util;
    rec.nItem = util.InsertRow(m_list, 1, &text, static_cast<DWORD>(c), 0, -1, image);
    if (QListWidgetItem* item = m_list->item(rec.nItem)) item->setIcon(QIcon(ResourceBitmap(kIcons[image])));
  }
  rec.nImage = image;
  return image;
}

void CBatStatusDlg::FillCells() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (int c = std::max(m_nFirst, 1); c < m_nEnd && c <= 128; ++c) ShowCell(m_cells[c], c);
}

void CBatStatusDlg::ClearCells() {
  m_list->clear();
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_cells.clear();
  }
  SetText(28002, m_voltage + ":N/A");
  SetText(28003, m_current + ":N/A");
  SetText(28036, m_total + ":N/A");
  SetText(28037, m_unusual + ":N/A");
  SetText(28038, m_damaged + ":N/A");
  SetText(28039, m_low + ":N/A");
  SetText(28040, m_offline + ":N/A");
  SetText(28034, m_group + " N");
}

void CBatStatusDlg::UpdateShowMask() {
  static constexpr std::pair<int, int> kBits[] = {{1, 129},      {2, 130},      {4, 131},      {8, 32896},
                                                  {16, 32897},   {32, 32898},   {64, 32899},   {128, 32900},
                                                  {256, 32901},  {512, 32902}};
  m_nShowMask = 0;
  for (auto [bit, p] : kBits)
    if (plugcore::TestParamBit(m_pParamBits, p)) m_nShowMask |= bit;
}

bool CBatStatusDlg::Cell(int c, tagCELLINFO* out) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  auto it = m_cells.find(c);
  if (it == m_cells.end()) return false;
  if (out) *out = it->second;
  return true;
}

std::vector<int> CBatStatusDlg::RowCells() const {
  std::vector<int> out;
  for (int i = 0; i < m_list->count(); ++i) out.push_back(m_list->item(i)->data(CCommonUtil::kItemDataRole).toInt());
  return out;
}

std::string CBatStatusDlg::GetCellHtml(int c, int* pIconID) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  auto it = m_cells.find(c);
  if (it == m_cells.end()) return {};
  const tagCELLINFO& r = it->second;
  const int m = m_nShowMask;
  std::string out;
  auto value = [](const char* format, const char* label, double v) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, vxgui::HtmlEscape(Tr(label)).c_str(), v);
    return std::string(buf);
  };
  if (m & 1) out += value("<font color=black size=11pt ><t>%s:%.1f(V);<br></font>", "Voltage", r.fVoltage);
  if (m & 2) out += value("<font color=black size=11pt ><t>%s:%.1f(A);<br></font>", "Current", r.fCurrent);
  if (m & 4)
    out += value("<font color=black size=11pt ><t>%s:%.0f(Celsius);<br></font>", "Temperature", r.fTemperature);
  if (m & 8) out += Line(r.nCurStatus != 0, "Current status", r.nCurStatus ? "Failure" : "Normal");
  if (m & 16) out += Line(r.nTempStatus != 0, "Temperature status", r.nTempStatus ? "Failure" : "Normal");
  if (m & 32) {
    if (r.nVolLow) out += Line(true, "Voltage status", "Low");
    else if ((m & 64) && r.nVolStatus) out += Line(true, "Voltage status", "Failure");
    else out += Line(false, "Voltage status", "Normal");
  }
  if (m & 128) out += Line(r.nBad != 0, "Bad status", r.nBad ? "Bad" : "Normal");
  if (m & 256) out += Line(r.nNetStatus != 0, "Network status", r.nNetStatus ? "Interruption" : "Normal");
  if (m & 512) {
    out += Line(false, "Current direction", r.nCurDirection ? "Discharging" : "Charging");
    if (pIconID) *pIconID = r.nCurDirection ? 28003 : 28002;
  }
  return out;
}

std::string CBatStatusDlg::CellTooltipHtml(int c, const QTime& t) {
  char title[256];
  std::snprintf(title, sizeof title, "%s %d %s", vxgui::HtmlEscape(Tr("Battery")).c_str(), c,
                vxgui::HtmlEscape(Tr("information")).c_str());
  char time[128];
  std::snprintf(time, sizeof time, "%s:%2d:%2d:%2d", vxgui::HtmlEscape(Tr("Time")).c_str(), t.hour(), t.minute(),
                t.second());
  int icon = 28004;
  const std::string lines = GetCellHtml(c, &icon);
  const std::string head = std::string("<center><h2>") + title + "</h2></center>";
  const std::string body =
      std::string("<br><hr color=green><br><font color=blue size=12pt style=b>") + time + "</font><br>" + lines;
  return "<table><tr><td><ilst idres=" + std::to_string(icon) + " cx=32 cy=32 mask speed=3></td><td> " + head +
         body + " </td></tr></table>";
}

}  // namespace WtxBattery

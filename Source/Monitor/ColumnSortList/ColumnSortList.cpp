#include "ColumnSortList.h"

#include <QEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ColumnSortHeader.h"

namespace {

constexpr COLORREF kDefault = static_cast<COLORREF>(-1);

// A row made by AddItem owns its block: it goes with the row.
class CSortRow : public QTreeWidgetItem {
 public:
  CColumnSortList::RowBlock block;
};

bool AllDigits(const std::string& s) {
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}

bool IsDate(const std::string& s) {
  if (s.size() != 10) return false;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return s[2] == '/' && s[5] == '/';
}

int Part(const std::string& s, size_t pos, size_t len) { return pos < s.size() ? std::atoi(s.substr(pos, len).c_str()) : 0; }

int Sign(int d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

}  // namespace

// Each cell in its block's colours; selected rows in the highlight colours.
class CColumnSortList::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(CColumnSortList* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    int row = index.row(), col = index.column();
    if (index.parent().isValid()) return;
    COLORREF text = list_->CellTextColor(row, col), back = list_->CellBackColor(row, col);
    if (option.state & QStyle::State_Selected) {
      text = list_->m_crHighlightText;
      back = list_->m_crHighlight;
    }
    painter->save();
    painter->fillRect(option.rect, vxgui::ColorFromRef(back));
    QString s = index.data(Qt::DisplayRole).toString();
    if (!s.isEmpty()) {
      painter->setPen(vxgui::ColorFromRef(text));
      QVariant a = list_->headerItem()->data(col, Qt::TextAlignmentRole);
      int align = a.isValid() ? a.toInt() : int(Qt::AlignLeft);
      Qt::Alignment h = (align & Qt::AlignHCenter) ? Qt::AlignHCenter : (align & Qt::AlignRight) ? Qt::AlignRight : Qt::AlignLeft;
      QRect r = option.rect.adjusted(2, 0, -2, 0);
      painter->drawText(r, static_cast<int>(h | Qt::AlignVCenter | Qt::TextSingleLine),
                        option.fontMetrics.elidedText(s, Qt::ElideRight, r.width()));
    }
    painter->restore();
  }

 private:
  CColumnSortList* list_;
};

CColumnSortList::CColumnSortList(QWidget* parent) : QTreeWidget(parent) {
  m_header = new CColumnSortHeader(this);
  setHeader(m_header);
  setColumnCount(0);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSortingEnabled(false);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setItemDelegate(new Delegate(this));
  ReadColors();
  connect(m_header, &QHeaderView::sectionClicked, this, [this](int col) { OnHeaderClicked(col); });
}

CColumnSortList::~CColumnSortList() = default;

void CColumnSortList::ReadColors() {
  QPalette p = palette();
  m_crText = vxgui::RefFromColor(p.color(QPalette::Text));
  m_crBack = vxgui::RefFromColor(p.color(QPalette::Base));
  m_crHighlight = vxgui::RefFromColor(p.color(QPalette::Highlight));
  m_crHighlightText = vxgui::RefFromColor(p.color(QPalette::HighlightedText));
}

void CColumnSortList::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) ReadColors();
  QTreeWidget::changeEvent(event);
}

BOOL CColumnSortList::SetHeadings(const std::string& strSpec) {
  size_t start = 0;
  for (;;) {
    size_t comma = strSpec.find(',', start);
    if (comma == std::string::npos) return TRUE;
    std::string name = strSpec.substr(start, comma - start);
    size_t semi = strSpec.find(';', comma + 1);
    size_t end = semi == std::string::npos ? strSpec.size() : semi;
    int width = std::atoi(strSpec.substr(comma + 1, end - comma - 1).c_str());
    int col = m_nNumCols++;
    setColumnCount(m_nNumCols);
    headerItem()->setText(col, QString::fromStdString(name));
    headerItem()->setData(col, Qt::TextAlignmentRole, int(Qt::AlignLeft | Qt::AlignVCenter));
    setColumnWidth(col, width);
    if (semi == std::string::npos) return TRUE;
    start = semi + 1;
  }
}

int CColumnSortList::AddRow(const std::vector<const char*>& texts) {
  if (m_nNumCols == 0 || static_cast<int>(texts.size()) != m_nNumCols) return -1;
  auto* row = new CSortRow;
  row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  for (int c = 0; c < m_nNumCols; ++c) {
    std::string text = texts[c] ? texts[c] : "";
    row->block.texts.push_back(text);
    row->setText(c, QString::fromStdString(text));
  }
  row->block.textColors.assign(m_nNumCols, m_crText);
  row->block.backColors.assign(m_nNumCols, m_crBack);
  insertTopLevelItem(0, row);
  return 0;
}

CColumnSortList::RowBlock* CColumnSortList::Block(int nRow) const {
  auto* row = dynamic_cast<CSortRow*>(topLevelItem(nRow));
  return row ? &row->block : nullptr;
}

BOOL CColumnSortList::SetItemText(int nRow, int nCol, const char* pszText) {
  QTreeWidgetItem* item = topLevelItem(nRow);
  if (!item || nCol < 0 || nCol >= columnCount() || !pszText) return FALSE;
  item->setText(nCol, QString::fromUtf8(pszText));
  if (RowBlock* b = Block(nRow); b && nCol < static_cast<int>(b->texts.size())) b->texts[nCol] = pszText;
  return TRUE;
}

std::string CColumnSortList::GetItemText(int nRow, int nCol) const {
  QTreeWidgetItem* item = topLevelItem(nRow);
  return item && nCol >= 0 && nCol < columnCount() ? item->text(nCol).toStdString() : std::string();
}

BOOL CColumnSortList::SetItemData(int nRow, DWORD dwData) {
  if (nRow < 0 || nRow >= topLevelItemCount()) return FALSE;
  RowBlock* b = Block(nRow);
  if (!b) return FALSE;
  b->data = dwData;
  return TRUE;
}

DWORD CColumnSortList::GetItemData(int nRow) const {
  RowBlock* b = nRow >= 0 ? Block(nRow) : nullptr;
  return b ? b->data : 0;
}

BOOL CColumnSortList::DeleteItem(int nRow) {
  if (nRow < 0 || nRow >= topLevelItemCount()) return FALSE;
  delete takeTopLevelItem(nRow);
  return TRUE;
}

BOOL CColumnSortList::DeleteAllItems() {
  clear();
  return TRUE;
}

void CColumnSortList::SetCellColors(int nRow, int nCol, COLORREF crText, COLORREF crBack) {
  if (nRow < 0 || nRow >= topLevelItemCount() || nCol < 0 || nCol >= header()->count()) return;
  RowBlock* b = Block(nRow);
  if (!b || nCol >= static_cast<int>(b->textColors.size())) return;
  b->textColors[nCol] = crText == kDefault ? m_crText : crText;
  b->backColors[nCol] = crBack == kDefault ? m_crBack : crBack;
  viewport()->update(visualRect(indexFromItem(topLevelItem(nRow), nCol)));
}

void CColumnSortList::SetRowColors(int nRow, int nCols, COLORREF crText, COLORREF crBack) {
  for (int c = 0; c < nCols; ++c) SetCellColors(nRow, c, crText, crBack);
}

COLORREF CColumnSortList::CellTextColor(int nRow, int nCol) const {
  RowBlock* b = Block(nRow);
  return b && nCol >= 0 && nCol < static_cast<int>(b->textColors.size()) ? b->textColors[nCol] : m_crText;
}

COLORREF CColumnSortList::CellBackColor(int nRow, int nCol) const {
  RowBlock* b = Block(nRow);
  return b && nCol >= 0 && nCol < static_cast<int>(b->backColors.size()) ? b->backColors[nCol] : m_crBack;
}

int CColumnSortList::GetSelectedRow() const {
  for (int r = 0; r < topLevelItemCount(); ++r)
    if (topLevelItem(r)->isSelected()) return r;
  return -1;
}

int CColumnSortList::Compare(const std::string& a, const std::string& b) {
  if (a.empty() || AllDigits(a)) return Sign(std::atoi(a.c_str()) - std::atoi(b.c_str()));
  if (IsDate(a)) {
    for (auto [pos, len] : {std::pair<size_t, size_t>{6, 4}, {3, 2}, {0, 2}}) {
      int d = Part(a, pos, len) - Part(b, pos, len);
      if (d) return Sign(d);
    }
    return 0;
  }
  return Sign(QString::fromStdString(a).localeAwareCompare(QString::fromStdString(b)));
}

void CColumnSortList::OnHeaderClicked(int nCol) {
  if (nCol == m_nSortCol)
    SortColumn(nCol, !m_bSortAsc);
  else
    SortColumn(nCol, TRUE);
}

// The comparison decides the kind by one text alone, so it is no ordering on a mixed
// column and std::sort could run outside the range. A merge sort compares two rows
// only through it and stays within its buffers whatever it answers.
BOOL CColumnSortList::SortColumn(int nCol, BOOL bAscending) {
  m_nSortCol = nCol;
  m_bSortAsc = bAscending != 0;
  m_header->SetSortImage(nCol, bAscending);
  int n = topLevelItemCount();
  if (n < 2 || nCol < 0 || nCol >= columnCount()) return TRUE;
  std::vector<QTreeWidgetItem*> rows;
  rows.reserve(n);
  QList<QTreeWidgetItem*> selected = selectedItems();
  for (int r = n - 1; r >= 0; --r) rows.push_back(takeTopLevelItem(r));
  std::reverse(rows.begin(), rows.end());
  auto key = [nCol](QTreeWidgetItem* item) {
    auto* row = dynamic_cast<CSortRow*>(item);
    return row && nCol < static_cast<int>(row->block.texts.size()) ? row->block.texts[nCol] : std::string();
  };
  std::vector<std::string> keys(n);
  std::vector<int> order(n), buffer(n);
  for (int i = 0; i < n; ++i) {
    keys[i] = key(rows[i]);
    order[i] = i;
  }
  auto before = [&](int x, int y) {
    // Descending: the two texts change places before the comparison.
    int c = m_bSortAsc ? Compare(keys[x], keys[y]) : Compare(keys[y], keys[x]);
    return c <= 0;
  };
  for (int width = 1; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      int mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      int i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buffer[k++] = before(order[i], order[j]) ? order[i++] : order[j++];
      while (i < mid) buffer[k++] = order[i++];
      while (j < hi) buffer[k++] = order[j++];
    }
    order.swap(buffer);
  }
  QList<QTreeWidgetItem*> sorted;
  for (int i : order) sorted.push_back(rows[i]);
  addTopLevelItems(sorted);
  for (QTreeWidgetItem* item : selected) item->setSelected(true);
  return TRUE;
}

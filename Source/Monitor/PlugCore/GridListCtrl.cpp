#include "PlugCore/GridListCtrl.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <algorithm>

namespace plugcore {

namespace {

constexpr int kStateImage = 16;  // room of a check box right of the row image

QColor Ref(COLORREF c) { return vxgui::ColorFromRef(c); }

template <class Map, class Key>
bool Find(const Map& map, const Key& key, typename Map::mapped_type* out) {
  auto it = map.find(key);
  if (it == map.end()) return false;
  *out = it->second;
  return true;
}

}  // namespace

std::string FitText(const std::string& text, int room, int offset, const std::function<int(const std::string&)>& width,
                    FitRule rule, bool* cut) {
  if (cut) *cut = false;
  if (text.empty() || width(text) + offset < room) return text;
  const QList<uint> cps = QString::fromStdString(text).toUcs4();
  const int n = static_cast<int>(cps.size());
  auto prefix = [&](int k) { return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.data()), k).toStdString(); };
  const int dots = width("...");
  auto fits = [&](int k) {
    const int need = width(prefix(k)) + dots + offset;
    return rule == FitRule::Strict ? need < room : need <= room;
  };
  int k = n - 1;
  while (k > 1 && !fits(k)) --k;
  if (k < 1) k = 1;
  if (cut) *cut = true;
  return prefix(k) + "...";
}

Qt::Alignment CellAlignment(int format, bool cut) {
  if (cut) return Qt::AlignLeft;
  switch (format & 3) {
    case LVCFMT_RIGHT: return Qt::AlignRight;
    case LVCFMT_CENTER: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
  }
}

// The rows on view, one per list item; the delegate paints them from the control.
class CGridListCtrl::Model : public QAbstractTableModel {
 public:
  explicit Model(CGridListCtrl* c) : m_c(c) {}
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_c->m_items.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_c->m_columns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const Item& it = m_c->m_items[static_cast<size_t>(index.row())];
    const size_t col = static_cast<size_t>(index.column());
    return col < it.texts.size() ? QString::fromStdString(it.texts[col]) : QString();
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return false;
    CGridRow* row = m_c->GetRowAt(index.row());
    if (!row) return false;
    m_c->OnCellEdited(row, GridEdit{index.row(), index.column(), value.toString().toStdString()});
    return true;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_c->m_columns.size())) return {};
    const Column& col = m_c->m_columns[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole) return QString::fromStdString(col.caption);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(CellAlignment(col.format, false) | Qt::AlignVCenter);
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editLabels && index.column() == 0) f |= Qt::ItemIsEditable;
    return f;
  }
  void BeginInsert(int at) { beginInsertRows({}, at, at); }
  void EndInsert() { endInsertRows(); }
  void BeginRemove(int at) { beginRemoveRows({}, at, at); }
  void EndRemove() { endRemoveRows(); }
  void BeginInsertColumn(int at) { beginInsertColumns({}, at, at); }
  void EndInsertColumn() { endInsertColumns(); }
  void Changed(int row) { emit dataChanged(index(row, 0), index(row, std::max(0, columnCount({}) - 1))); }
  bool m_editLabels = false;

 private:
  CGridListCtrl* m_c;
};

class CGridListCtrl::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(CGridListCtrl* c) : QStyledItemDelegate(c), m_c(c) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void PaintTree(QPainter* p, const QRect& r, const CGridRow* row, int col0Right) const;
  void FocusRect(QPainter* p, const QRect& r) const {
    p->save();
    p->setPen(QPen(Qt::black, 1, Qt::DotLine));
    p->setBrush(Qt::NoBrush);
    p->drawRect(r.adjusted(0, 0, -1, -1));
    p->restore();
  }
  CGridListCtrl* m_c;
};

void CGridListCtrl::Delegate::PaintTree(QPainter* p, const QRect& r, const CGridRow* row, int col0Right) const {
  const int w = m_c->m_nImageW, h = m_c->m_nImageH;
  const int L = row->m_nLevel;
  const int left = r.left(), top = r.top(), bottom = r.bottom(), mid = r.top() + r.height() / 2;
  const int cx = left + L * w - w / 2;
  p->save();
  p->setPen(QPen(QColor(192, 192, 192), 1));
  if (row->m_pParent) {
    p->drawLine(cx, top, cx, m_c->IsLastSibling(row) ? mid : bottom);
    p->drawLine(cx, mid, std::min(cx + w / 2, col0Right), mid);
  }
  // Lines of the ancestors that have later siblings; roots draw no connector.
  for (const CGridRow* a = row->m_pParent; a && a->m_pParent; a = a->m_pParent) {
    if (m_c->IsLastSibling(a)) continue;
    const int x = left + a->m_nLevel * w - w / 2;
    p->drawLine(x, top, x, bottom);
  }
  if (m_c->HasChildren(row)) {
    if (!row->m_nCollapsed) {
      const int imgBottom = top + (r.height() - h) / 2 + h;
      p->drawLine(cx + w, imgBottom, cx + w, bottom);
    }
    const int bw = w / 2 + 3, bh = h / 2 + 3;
    const QRect box(cx - bw / 2, mid - bh / 2, bw, bh);
    p->setPen(QPen(QColor(198, 198, 198), 1));
    p->setBrush(Qt::white);
    p->drawRect(box.adjusted(0, 0, -1, -1));
    p->setPen(QPen(Qt::black, 1));
    const QPoint c = box.center();
    p->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
    if (row->m_nCollapsed) p->drawLine(c.x(), c.y() - 2, c.x(), c.y() + 2);
  }
  p->restore();
}

void CGridListCtrl::Delegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Without an image list nothing is painted: the rows stay blank.
  if (m_c->m_images.empty() || !index.isValid()) return;
  const size_t itemNo = static_cast<size_t>(index.row());
  if (itemNo >= m_c->m_items.size()) return;
  Item& it = m_c->m_items[itemNo];
  CGridRow* row = it.row;
  CGridRowData* data = row ? row->m_pData.get() : nullptr;
  if (!row || !data) return;
  const int col = index.column();
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& pal = m_c->palette();
  const QColor window = pal.color(QPalette::Base), windowText = pal.color(QPalette::Text);
  const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
  const QColor highlightText = pal.color(QPalette::Active, QPalette::HighlightedText);
  const QColor focus = Ref(m_c->GetFocusCellColour());
  const QFont font = m_c->m_bOwnFont ? m_c->m_ownFont : m_c->font();
  const QFontMetrics fm(font);
  auto width = [&fm](const std::string& s) { return fm.horizontalAdvance(QString::fromStdString(s)); };
  const int focusCol = m_c->horizontalHeader()->logicalIndex(m_c->m_nFocusColumn);
  const QRect r = option.rect;
  p->save();
  p->setClipRect(r);
  p->setFont(font);
  p->fillRect(r, window);
  const int flags = Qt::AlignVCenter | Qt::TextSingleLine;

  if (col == 0) {
    const int w = m_c->m_nImageW, h = m_c->m_nImageH, L = row->m_nLevel;
    const int right = r.right() + 1;
    const int image = m_c->GetRowImage(row);
    if (image != -1 && image != it.image) it.image = image;
    const int imgX = r.left() + L * w;
    if (imgX < right) {
      if (it.image >= 0 && static_cast<size_t>(it.image) < m_c->m_images.size())
        p->drawPixmap(imgX, r.top() + (r.height() - h) / 2, m_c->m_images[static_cast<size_t>(it.image)]);
      PaintTree(p, r, row, right);
    }
    const int x0 = std::min(r.left() + (L + 1) * w + 2, right);
    const QRect area(x0, r.top(), right - x0, r.height());
    QColor text = selected ? highlightText : windowText;
    p->fillRect(area, selected ? highlight : window);
    if (data->m_crRow != kNoColour) {
      p->fillRect(area, Ref(data->m_crRow));
      text = windowText;  // the row colour stays under a selected row: dark text on it
    }
    if (selected && m_c->m_nFocusColumn == 0) {
      p->fillRect(area, focus);
      FocusRect(p, area);
      text = highlightText;
    }
    int labelLeft = x0;
    if (m_c->m_bCheckBoxes) {
      if (x0 + kStateImage <= right) {
        QStyleOptionButton box;
        box.rect = QRect(x0, r.top() + (r.height() - 13) / 2, 13, 13);
        box.state = QStyle::State_Enabled | (it.checked ? QStyle::State_On : QStyle::State_Off);
        m_c->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, m_c);
      }
      labelLeft += kStateImage;
    }
    const QRect label(labelLeft + 2, r.top(), std::max(0, right - labelLeft - 4), r.height());
    const std::string shown = FitText(it.texts.empty() ? std::string() : it.texts[0], label.width() + 4, 4, width,
                                      m_c->m_fitRule);
    p->setPen(text);
    p->drawText(label, flags | Qt::AlignLeft, QString::fromStdString(shown));
  } else {
    const int key = col - 1;
    bool filled = false;
    COLORREF cell = kNoColour;
    if (Find(data->m_cellColours, key, &cell) && cell != kNoColour) p->fillRect(r, Ref(cell));
    if (selected && col == focusCol) {
      p->fillRect(r, focus);
      FocusRect(p, r);
      filled = true;
    }
    const std::string listText = static_cast<size_t>(col) < it.texts.size() ? it.texts[static_cast<size_t>(col)] : "";
    if (!listText.empty()) {
      const std::string& source =
          static_cast<size_t>(key) < data->m_subTexts.size() ? data->m_subTexts[static_cast<size_t>(key)] : listText;
      bool cut = false;
      const QRect room = r.adjusted(6, 0, -6, 0);
      const std::string shown = FitText(source, room.width() + 12, 12, width, m_c->m_fitRule, &cut);
      // Selected text is light only where the selection colour lies under it.
      QColor text = filled ? highlightText : windowText;
      COLORREF tc = kNoColour;
      if (m_c->m_bCellTextColours && Find(data->m_textColours, key, &tc) && tc != kNoColour) text = Ref(tc);
      p->setPen(text);
      const int format = m_c->m_columns[static_cast<size_t>(col)].format;
      p->drawText(room, flags | static_cast<int>(CellAlignment(format, cut)), QString::fromStdString(shown));
    }
    int kind = 0;
    if (selected && Find(data->m_controlTypes, key, &kind) && kind == 1) {
      const int bw = m_c->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_c);
      QStyleOptionButton button;
      button.rect = QRect(r.right() + 1 - bw, r.top(), bw, r.height());
      button.state = QStyle::State_Enabled | QStyle::State_Raised;
      m_c->style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, p, m_c);
      button.rect.adjust(2, 2, -2, -2);
      m_c->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &button, p, m_c);
    }
  }
  p->restore();
}

CGridListCtrl::CGridListCtrl(QWidget* parent) : QTableView(parent), m_model(std::make_unique<Model>(this)) {
  setModel(m_model.get());
  m_delegate = new Delegate(this);
  setItemDelegate(m_delegate);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setShowGrid(false);
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
    QObject::connect(bar, &QScrollBar::actionTriggered, this, [this](int) { setFocus(); });
  ApplyRowHeight();
}

CGridListCtrl::~CGridListCtrl() {
  // The view lets go of the model before the rows it points at go.
  setModel(nullptr);
}

BOOL CGridListCtrl::Create(QWidget* parent, const QRect& rect, UINT id) {
  setParent(parent);
  setGeometry(rect);
  setObjectName(QString::number(id));
  if (OnCreateList() == -1) return FALSE;
  show();
  return TRUE;
}

int CGridListCtrl::RowHeight() const {
  const QFontMetrics fm(m_bOwnFont ? m_ownFont : font());
  return fm.height() + fm.leading() + 4;
}

void CGridListCtrl::ApplyRowHeight() { verticalHeader()->setDefaultSectionSize(RowHeight()); }

void CGridListCtrl::SetOwnFont(const QFont& f) {
  m_bOwnFont = true;
  m_ownFont = f;
  ApplyRowHeight();
  viewport()->update();
}

void CGridListCtrl::SetEditLabels(bool on) {
  m_model->m_editLabels = on;
  setEditTriggers(on ? QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers);
}

void CGridListCtrl::SetSmallImageList(std::vector<QPixmap> images) {
  m_images = std::move(images);
  viewport()->update();
}

// ---- list items ----

void CGridListCtrl::InsertItem(int index, CGridRow* row) {
  index = std::clamp(index, 0, GetItemCount());
  Item it;
  it.row = row;
  const CGridRowData* d = row->m_pData.get();
  it.texts.assign(std::max<size_t>(m_columns.size(), 1), std::string());
  it.texts[0] = d->m_strText;
  for (size_t i = 0; i < d->m_subTexts.size() && i + 1 < it.texts.size(); ++i) it.texts[i + 1] = d->m_subTexts[i];
  it.checked = d->m_nCheck != 0;
  m_model->BeginInsert(index);
  m_items.insert(m_items.begin() + index, std::move(it));
  m_model->EndInsert();
}

void CGridListCtrl::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return;
  m_model->BeginRemove(index);
  if (CGridRow* r = m_items[static_cast<size_t>(index)].row) r->m_nListIndex = -1;
  m_items.erase(m_items.begin() + index);
  m_model->EndRemove();
}

std::string CGridListCtrl::GetItemText(int item, int subItem) const {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return {};
  const Item& it = m_items[static_cast<size_t>(item)];
  return static_cast<size_t>(subItem) < it.texts.size() ? it.texts[static_cast<size_t>(subItem)] : std::string();
}

BOOL CGridListCtrl::SetItemText(int item, int subItem, const std::string& text) {
  if (item < 0 || item >= GetItemCount() || subItem < 0 || subItem >= std::max(GetColumnCount(), 1)) return FALSE;
  Item& it = m_items[static_cast<size_t>(item)];
  if (it.texts.size() <= static_cast<size_t>(subItem)) it.texts.resize(static_cast<size_t>(subItem) + 1);
  it.texts[static_cast<size_t>(subItem)] = text;
  m_model->Changed(item);
  return TRUE;
}

BOOL CGridListCtrl::GetCheck(int item) const {
  return item >= 0 && item < GetItemCount() && m_items[static_cast<size_t>(item)].checked;
}

void CGridListCtrl::SelectItem(int index) {
  if (index < 0 || index >= GetItemCount()) return;
  selectionModel()->setCurrentIndex(m_model->index(index, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CGridListCtrl::RepaintItem(int index) {
  if (index >= 0 && index < GetItemCount()) m_model->Changed(index);
}

int CGridListCtrl::InsertColumn(int nCol, const std::string& caption, int format, int width) {
  nCol = std::clamp(nCol, 0, GetColumnCount());
  m_model->BeginInsertColumn(nCol);
  m_columns.insert(m_columns.begin() + nCol, Column{caption, format});
  for (Item& it : m_items)
    if (it.texts.size() >= static_cast<size_t>(nCol)) it.texts.insert(it.texts.begin() + nCol, std::string());
  m_model->EndInsertColumn();
  setColumnWidth(nCol, width);
  return nCol;
}

int CGridListCtrl::GetColumnCount() const { return static_cast<int>(m_columns.size()); }

int CGridListCtrl::GetColumnOrderPos(int subItem) const {
  if (subItem < 0 || subItem >= GetColumnCount()) return -1;
  return horizontalHeader()->visualIndex(subItem);
}

void CGridListCtrl::MakeColumnVisible(int column) {
  if (column < 0 || column >= GetColumnCount()) return;
  const QHeaderView* h = horizontalHeader();
  int before = 0;
  for (int v = 0; v < h->visualIndex(column); ++v) before += h->sectionSize(h->logicalIndex(v));
  const int left = before - horizontalOffset();
  const int right = left + h->sectionSize(column);
  if (left < 0 || right > viewport()->width()) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left);
    viewport()->update();
  }
}

// ---- the tree ----

BOOL CGridListCtrl::HasChildren(const CGridRow* row) const {
  return row && (row->m_nChildMarker != -1 || !row->m_children.empty());
}

BOOL CGridListCtrl::IsRoot(const CGridRow* row) const {
  return std::any_of(m_roots.begin(), m_roots.end(), [row](const auto& r) { return r.get() == row; });
}

BOOL CGridListCtrl::IsChildOf(const CGridRow* ancestor, const CGridRow* row) {
  for (const CGridRow* r = row; r; r = r->m_pParent)
    if (r == ancestor) return ancestor != nullptr;
  return FALSE;
}

bool CGridListCtrl::IsLastSibling(const CGridRow* row) const {
  if (row->m_pParent) {
    const auto& sib = row->m_pParent->m_children;
    return !sib.empty() && sib.back().get() == row;
  }
  return !m_roots.empty() && m_roots.back().get() == row;
}

CGridRow* CGridListCtrl::InsertRootRow(CGridRowData* data) {
  auto row = std::make_unique<CGridRow>();
  row->m_pData.reset(data ? data : new CGridRowData);
  row->m_nLevel = 1;
  CGridRow* r = row.get();
  m_roots.push_back(std::move(row));
  InsertItem(GetItemCount(), r);
  r->m_nListIndex = GetItemCount() - 1;
  return r;
}

CGridRow* CGridListCtrl::InsertChildRow(CGridRow* parent, CGridRowData* data, BOOL show) {
  if (!parent) {
    delete data;  // the caller handed it over
    return nullptr;
  }
  auto row = std::make_unique<CGridRow>();
  row->m_pData.reset(data ? data : new CGridRowData);
  row->m_pParent = parent;
  row->m_nLevel = parent->m_nLevel + 1;
  CGridRow* r = row.get();
  parent->m_children.push_back(std::move(row));
  const int at = show ? GetRowIndex(r) : -1;
  if (at < 0) {
    // Not shown now (asked so, or the parent itself is out of view): shown by Expand.
    parent->m_nCollapsed = 1;
    return r;
  }
  InsertItem(at, r);
  Reindex();
  return r;
}

int CGridListCtrl::Expand(CGridRow* row, int index) {
  if (!row || !HasChildren(row) || !row->m_nCollapsed) return index;
  if (index < 0 || index >= GetItemCount() || m_items[static_cast<size_t>(index)].row != row) {
    // Only a row on view can open below itself.
    index = GetRowIndex(row);
    if (index < 0) return index;
  }
  row->m_nCollapsed = 0;
  int at = index;
  for (const auto& child : row->m_children) InsertItem(++at, child.get());
  Reindex();
  return at;
}

void CGridListCtrl::HideChildren(CGridRow* row, int first) {
  if (!row || row->m_nCollapsed || !HasChildren(row)) return;
  row->m_nCollapsed = 1;
  for (const auto& child : row->m_children) {
    HideChildren(child.get(), first + 1);
    DeleteItem(first);
  }
}

void CGridListCtrl::Collapse(CGridRow* row) {
  if (!HasChildren(row)) return;
  const int index = GetRowIndex(row);
  setUpdatesEnabled(false);
  if (index >= 0) HideChildren(row, index + 1);
  else row->m_nCollapsed = 1;
  Reindex();
  setUpdatesEnabled(true);
}

void CGridListCtrl::RemoveFromTree(CGridRow* row) {
  auto take = [row](std::vector<std::unique_ptr<CGridRow>>& list) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->get() == row) {
        list.erase(it);  // frees the row, its data and its subtree
        return true;
      }
    return false;
  };
  if (row->m_pParent) take(row->m_pParent->m_children);
  else take(m_roots);
}

void CGridListCtrl::DeleteRow(CGridRow* row, int index) {
  if (!row || (!IsRoot(row) && !row->m_pParent)) return;
  setUpdatesEnabled(false);
  // The row's own item; a stale index never deletes another row's item.
  const int at = index >= 0 && index < GetItemCount() && m_items[static_cast<size_t>(index)].row == row
                     ? index
                     : GetRowIndex(row);
  if (at >= 0) {
    DeleteItem(at);
    HideChildren(row, at);
  }
  RemoveFromTree(row);
  Reindex();
  if (index != 0 && GetItemCount() > 0) SelectItem(std::min(index, GetItemCount() - 1));
  setUpdatesEnabled(true);
  viewport()->update();
}

void CGridListCtrl::DeleteAllRows() {
  while (!m_roots.empty()) DeleteRow(m_roots.front().get(), 0);
}

int CGridListCtrl::GetRowIndex(CGridRow* row) const {
  int n = 0;
  std::function<bool(const CGridRow*)> walk = [&](const CGridRow* r) {
    if (r == row) return true;
    ++n;
    if (!r->m_nCollapsed)
      for (const auto& c : r->m_children)
        if (walk(c.get())) return true;
    return false;
  };
  for (const auto& r : m_roots)
    if (walk(r.get())) return n;
  return -1;
}

void CGridListCtrl::Reindex() {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].row) m_items[i].row->m_nListIndex = static_cast<int>(i);
}

CGridRow* CGridListCtrl::GetRowAt(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)].row : nullptr;
}

int CGridListCtrl::GetSelectedIndex() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  int best = -1;
  for (const QModelIndex& i : rows)
    if (best < 0 || i.row() < best) best = i.row();
  return best;
}

void CGridListCtrl::SetRowData(CGridRow* row, CGridRowData* data) {
  if (!row || !data) return;
  if (row->m_pData.get() != data) row->m_pData.reset(data);
  RepaintItem(GetRowIndex(row));
}

void CGridListCtrl::OnCellEdited(CGridRow* row, const GridEdit& edit) {
  CGridRowData* d = GetRowData(row);
  if (!d || edit.nSubItem < 0) return;
  if (edit.nSubItem == 0) {
    d->m_strText = edit.text;
  } else {
    const size_t k = static_cast<size_t>(edit.nSubItem - 1);
    if (d->m_subTexts.size() <= k) d->m_subTexts.resize(k + 1);
    d->m_subTexts[k] = edit.text;
  }
  SetRowData(row, d);
  SetItemText(edit.nItem, edit.nSubItem, edit.text);
}

// ---- mouse and keys ----

QRect CGridListCtrl::ExpandButtonRect(int item) const {
  const CGridRow* row = GetRowAt(item);
  if (!row) return {};
  const QRect r = visualRect(m_model->index(item, 0));
  const int w = m_nImageW, h = m_nImageH;
  const int cx = r.left() + row->m_nLevel * w - w / 2, mid = r.top() + r.height() / 2;
  const int bw = w / 2 + 3, bh = h / 2 + 3;
  return QRect(cx - bw / 2, mid - bh / 2, bw, bh);
}

QRect CGridListCtrl::StateImageRect(int item) const {
  const CGridRow* row = GetRowAt(item);
  if (!row) return {};
  const QRect r = visualRect(m_model->index(item, 0));
  const int x0 = std::min(r.left() + (row->m_nLevel + 1) * m_nImageW + 2, r.right() + 1);
  return QRect(x0, r.top(), kStateImage, r.height());
}

GridHit CGridListCtrl::HitTest(const QPoint& pt) const {
  GridHit hit;
  hit.pt = pt;
  const QModelIndex i = indexAt(pt);
  if (i.isValid()) hit.nItem = i.row(), hit.nSubItem = i.column();
  return hit;
}

bool CGridListCtrl::Toggle(CGridRow* row, int index) {
  bool changed = false;
  int last = -1;
  setUpdatesEnabled(false);
  if (row->m_nCollapsed) {
    if (CanExpand(row, index)) {
      last = Expand(row, index);
      AfterExpand(row, index);
      changed = true;
    }
  } else if (CanCollapse(row)) {
    Collapse(row);
    AfterCollapse(row);
    changed = true;
  }
  setUpdatesEnabled(true);
  if (changed) {
    RepaintItem(GetRowIndex(row));
    const int show = last >= 0 ? last : 0;
    if (show < GetItemCount()) scrollTo(m_model->index(show, 0));
  }
  return changed;
}

bool CGridListCtrl::HitToggle(const GridHit& hit, bool* toggled) {
  *toggled = false;
  CGridRow* row = GetRowAt(hit.nItem);
  if (!row) return false;
  if (m_bCheckBoxes && StateImageRect(hit.nItem).contains(hit.pt)) {
    Item& it = m_items[static_cast<size_t>(hit.nItem)];
    it.checked = !it.checked;
    row->m_pData->m_nCheck = it.checked ? 1 : 0;
    RepaintItem(hit.nItem);
  }
  if (HasChildren(row) && ExpandButtonRect(hit.nItem).contains(hit.pt)) {
    *toggled = Toggle(row, hit.nItem);
    return true;
  }
  return false;
}

void CGridListCtrl::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (event->button() != Qt::LeftButton) {
    QTableView::mousePressEvent(event);
    return;
  }
  const GridHit hit = HitTest(event->position().toPoint());
  if (!CanClickRow(hit)) return;
  bool toggled = false;
  if (HitToggle(hit, &toggled)) return;
  if (hit.nItem < 0) return;
  m_nFocusColumn = std::max(0, GetColumnOrderPos(hit.nSubItem));
  MakeColumnVisible(hit.nSubItem);
  SelectItem(hit.nItem);
  OnCellClick(static_cast<UINT>(event->modifiers()), hit.pt, hit);
  RepaintItem(hit.nItem);
}

void CGridListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  setFocus();
  const GridHit hit = HitTest(event->position().toPoint());
  if (!CanClickRow(hit)) return;
  bool toggled = false;
  if (HitToggle(hit, &toggled)) return;
  const int sel = GetSelectedIndex();
  CGridRow* row = GetRowAt(sel);
  if (row && HasChildren(row)) Toggle(row, sel);
}

void CGridListCtrl::mouseMoveEvent(QMouseEvent* event) {
  // Rows are never dragged, and a held button does not sweep the selection along.
  if (event->buttons() != Qt::NoButton) return;
  QTableView::mouseMoveEvent(event);
}

void CGridListCtrl::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
    const int last = std::max(0, GetColumnCount() - 1);
    const int before = m_nFocusColumn;
    m_nFocusColumn = std::clamp(m_nFocusColumn + (event->key() == Qt::Key_Left ? -1 : 1), 0, last);
    if (m_nFocusColumn != before) {
      MakeColumnVisible(horizontalHeader()->logicalIndex(m_nFocusColumn));
      RepaintItem(GetSelectedIndex());
    }
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

}  // namespace plugcore

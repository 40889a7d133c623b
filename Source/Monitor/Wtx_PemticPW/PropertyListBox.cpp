#include "PropertyListBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "VxAPI.h"

namespace WtxPemtic {

namespace {
constexpr int kGrip = 5;     // a press this near the boundary drags it
constexpr int kMargin = 20;  // the boundary stays this far from both sides
constexpr COLORREF kSelected = RGB(120, 178, 240);
}  // namespace

std::string FitListText(const std::string& text, int width, const std::function<int(const std::string&)>& extent) {
  if (text.empty() || extent(text) + 4 <= width) return text;
  const int dots = extent("...");
  // Whole UTF-8 characters only.
  std::vector<size_t> cuts;
  for (size_t i = 1; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
  for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
    std::string prefix = text.substr(0, *it);
    if (dots + extent(prefix) + 4 <= width) return prefix + "...";
  }
  return "...";
}

class CPropertyListBox::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(CPropertyListBox* list) : QStyledItemDelegate(list), m_list(list) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    m_list->DrawItem(*p, opt.rect, index.row(), opt.state & QStyle::State_Selected);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(0, kRowHeight); }

 private:
  CPropertyListBox* m_list;
};

CPropertyListBox::CPropertyListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new Delegate(this));
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSortingEnabled(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setMouseTracking(true);
  setFrameShape(QFrame::NoFrame);
}

CPropertyListBox::~CPropertyListBox() = default;

int CPropertyListBox::AddString(const std::string& name, const std::string& value, const std::string& unit) {
  const COLORREF window = vxgui::RefFromColor(palette().color(QPalette::Base));
  const COLORREF text = vxgui::RefFromColor(palette().color(QPalette::Text));
  m_rows.push_back(std::make_unique<Row>(Row{name, value, unit, window, window, text, text}));
  addItem(QString());
  return count() - 1;
}

void CPropertyListBox::SetValue(int row, const std::string& text) {
  if (row < 0 || row >= RowCount() || m_rows[row]->value == text) return;
  m_rows[row]->value = text;
  if (QListWidgetItem* it = item(row)) viewport()->update(visualItemRect(it));
}

void CPropertyListBox::SetNameColors(int row, COLORREF back, COLORREF text) {
  if (row < 0 || row >= RowCount()) return;
  m_rows[row]->nameBack = back, m_rows[row]->nameText = text;
}

void CPropertyListBox::SetValueColors(int row, COLORREF back, COLORREF text) {
  if (row < 0 || row >= RowCount()) return;
  m_rows[row]->valueBack = back, m_rows[row]->valueText = text;
}

const CPropertyListBox::Row* CPropertyListBox::GetRow(int row) const {
  return row >= 0 && row < RowCount() ? m_rows[row].get() : nullptr;
}

void CPropertyListBox::DrawItem(QPainter& p, const QRect& rect, int row, bool selected) const {
  if (m_nSplit == 0) m_nSplit = rect.width() / 2;
  const Row* r = GetRow(row);
  if (!r) return;
  const QRect name(rect.left(), rect.top(), m_nSplit - rect.left(), rect.height());
  const QRect value(m_nSplit, rect.top(), rect.right() + 1 - m_nSplit, rect.height());
  // Without the focus a selected row looks like the others.
  if (selected && hasFocus()) {
    p.fillRect(rect.adjusted(0, 0, 0, -2), vxgui::ColorFromRef(kSelected));
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(rect.adjusted(0, 0, -1, -3));
  } else {
    p.fillRect(name, vxgui::ColorFromRef(r->nameBack));
    p.fillRect(value, vxgui::ColorFromRef(r->valueBack));
  }
  // Sunken edges: name cell right and bottom, value cell bottom.
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(name.right() - 1, name.top(), name.right() - 1, name.bottom() - 1);
  p.drawLine(rect.left(), rect.bottom() - 1, rect.right(), rect.bottom() - 1);
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(name.right(), name.top(), name.right(), name.bottom());
  p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());

  const QFontMetrics fm(font());
  auto extent = [&](const std::string& s) { return fm.horizontalAdvance(QString::fromStdString(s)); };
  p.setPen(vxgui::ColorFromRef(r->nameText));
  p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QString::fromStdString(FitListText(r->name, name.width(), extent)));
  p.setPen(vxgui::ColorFromRef(r->valueText));
  p.drawText(value, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
             QString::fromStdString(FitListText(r->value + " " + r->unit, value.width(), extent)));
}

int CPropertyListBox::ClampSplit(int x) const { return std::clamp(x, kMargin, std::max(kMargin, width() - kMargin)); }

void CPropertyListBox::mousePressEvent(QMouseEvent* event) {
  const int x = event->position().toPoint().x();
  if (event->button() == Qt::LeftButton && std::abs(x - m_nSplit) <= kGrip) {
    m_bDragging = true;
    m_nDragX = ClampSplit(x);
    setCursor(Qt::SizeHorCursor);
    viewport()->update();
    return;
  }
  QListWidget::mousePressEvent(event);
}

void CPropertyListBox::mouseMoveEvent(QMouseEvent* event) {
  const int x = event->position().toPoint().x();
  if (m_bDragging) {
    m_nDragX = ClampSplit(x);
    viewport()->update();
    return;
  }
  if (std::abs(x - m_nSplit) <= kGrip) setCursor(Qt::SizeHorCursor);
  else unsetCursor();
  QListWidget::mouseMoveEvent(event);
}

void CPropertyListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_bDragging) {
    QListWidget::mouseReleaseEvent(event);
    return;
  }
  m_bDragging = false;
  m_nSplit = ClampSplit(event->position().toPoint().x());
  unsetCursor();
  viewport()->update();
}

void CPropertyListBox::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  if (!m_bDragging) return;
  // The boundary being dragged, drawn over the rows.
  QPainter p(viewport());
  p.setCompositionMode(QPainter::RasterOp_NotDestination);
  p.drawLine(m_nDragX, 0, m_nDragX, viewport()->height());
}

}  // namespace WtxPemtic

#include "GridCtrl.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>

#include "VxGUI/DialogUnits.h"
#include "VxGUI/Prompt.h"

namespace {

constexpr int kDefaultWidth = 60, kDefaultHeight = 20;
constexpr int kMarginX = 3, kMarginY = 2;  // between a cell's border and its text
constexpr double kPageMarginMm = 10;       // on a printer that prints to the sheet's edge

int Alignment(UINT format) {
  int a = format & DT_RIGHT ? Qt::AlignRight : format & DT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
  if (format & DT_SINGLELINE)
    a |= format & DT_VCENTER ? Qt::AlignVCenter : format & DT_BOTTOM ? Qt::AlignBottom : Qt::AlignTop;
  else
    a |= Qt::AlignTop;  // multi-line text starts at the top, as DrawText draws it
  if (format & DT_WORDBREAK && !(format & DT_SINGLELINE)) a |= Qt::TextWordWrap;
  return a;
}

}  // namespace

CGridCtrl::CGridCtrl(QWidget* parent) : QWidget(parent) {
  // The records' texts are Chinese: the templates' face at their size.
  setFont(vxgui::CDialogUnits::TemplateFont("宋体", 9));
  runPreview = [](QPrintPreviewDialog& dlg) { return dlg.exec(); };
}

void CGridCtrl::DeleteAllItems() {
  m_cells.clear();
  m_rowHeights.clear();
  m_colWidths.clear();
  m_nFixedRows = m_nFixedCols = 0;
  update();
}

void CGridCtrl::Resize(int nRows, int nCols) {
  nRows = std::max(0, nRows);
  nCols = std::max(0, nCols);
  std::vector<Cell> cells(size_t(nRows) * size_t(nCols));
  for (int r = 0; r < std::min(nRows, GetRowCount()); ++r)
    for (int c = 0; c < std::min(nCols, GetColumnCount()); ++c) cells[size_t(r) * nCols + c] = *At(r, c);
  m_cells = std::move(cells);
  m_rowHeights.resize(size_t(nRows), kDefaultHeight);
  m_colWidths.resize(size_t(nCols), kDefaultWidth);
  m_nFixedRows = std::min(m_nFixedRows, nRows);
  m_nFixedCols = std::min(m_nFixedCols, nCols);
  update();
}

void CGridCtrl::SetRowCount(int nRows) { Resize(nRows, GetColumnCount()); }
void CGridCtrl::SetColumnCount(int nCols) { Resize(GetRowCount(), nCols); }
void CGridCtrl::SetFixedRowCount(int n) { m_nFixedRows = std::clamp(n, 0, GetRowCount()); }
void CGridCtrl::SetFixedColumnCount(int n) { m_nFixedCols = std::clamp(n, 0, GetColumnCount()); }

CGridCtrl::Cell* CGridCtrl::At(int nRow, int nCol) {
  return const_cast<Cell*>(static_cast<const CGridCtrl*>(this)->At(nRow, nCol));
}

const CGridCtrl::Cell* CGridCtrl::At(int nRow, int nCol) const {
  if (nRow < 0 || nCol < 0 || nRow >= GetRowCount() || nCol >= GetColumnCount()) return nullptr;
  return &m_cells[size_t(nRow) * size_t(GetColumnCount()) + size_t(nCol)];
}

bool CGridCtrl::SetItemText(int nRow, int nCol, const std::string& text) {
  Cell* cell = At(nRow, nCol);
  if (!cell) return false;
  cell->text = text;
  return true;
}

bool CGridCtrl::SetItemFormat(int nRow, int nCol, UINT nFormat) {
  Cell* cell = At(nRow, nCol);
  if (!cell) return false;
  cell->format = nFormat;
  return true;
}

std::string CGridCtrl::GetItemText(int nRow, int nCol) const {
  const Cell* cell = At(nRow, nCol);
  return cell ? cell->text : std::string();
}

UINT CGridCtrl::GetItemFormat(int nRow, int nCol) const {
  const Cell* cell = At(nRow, nCol);
  return cell ? cell->format : kDefaultFormat;
}

int CGridCtrl::GetColumnWidth(int nCol) const {
  return nCol >= 0 && nCol < GetColumnCount() ? m_colWidths[size_t(nCol)] : 0;
}
int CGridCtrl::GetRowHeight(int nRow) const { return nRow >= 0 && nRow < GetRowCount() ? m_rowHeights[size_t(nRow)] : 0; }
void CGridCtrl::SetColumnWidth(int nCol, int width) {
  if (nCol >= 0 && nCol < GetColumnCount()) m_colWidths[size_t(nCol)] = std::max(1, width);
}
void CGridCtrl::SetRowHeight(int nRow, int height) {
  if (nRow >= 0 && nRow < GetRowCount()) m_rowHeights[size_t(nRow)] = std::max(1, height);
}

void CGridCtrl::AutoSize() {
  const QFontMetrics fm(font());
  // Widths first: a text's unbroken extent, so a word-break cell fits on its line.
  for (int c = 0; c < GetColumnCount(); ++c) {
    int width = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
      QRect extent = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop,
                                     QString::fromStdString(At(r, c)->text));
      width = std::max(width, extent.width());
    }
    m_colWidths[size_t(c)] = width + 2 * kMarginX + 1;
  }
  for (int r = 0; r < GetRowCount(); ++r) {
    int height = fm.height();
    for (int c = 0; c < GetColumnCount(); ++c) {
      const Cell* cell = At(r, c);
      if (cell->format & DT_SINGLELINE) continue;
      QRect extent = fm.boundingRect(QRect(0, 0, m_colWidths[size_t(c)] - 2 * kMarginX, 100000),
                                     Alignment(cell->format), QString::fromStdString(cell->text));
      height = std::max(height, extent.height());
    }
    m_rowHeights[size_t(r)] = height + 2 * kMarginY + 1;
  }
  update();
}

void CGridCtrl::DrawCell(QPainter& p, const QRect& r, int nRow, int nCol) const {
  const bool fixed = nRow < m_nFixedRows || nCol < m_nFixedCols;
  p.fillRect(r, fixed ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
  p.setPen(QColor(0xA0, 0xA0, 0xA0));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  const Cell* cell = At(nRow, nCol);
  if (cell->text.empty()) return;
  QRect text = r.adjusted(kMarginX, kMarginY, -kMarginX - 1, -kMarginY - 1);
  QString s = QString::fromStdString(cell->text);
  if (cell->format & DT_SINGLELINE) s.replace('\n', ' ');
  if (cell->format & DT_END_ELLIPSIS && cell->format & DT_SINGLELINE)
    // Measured as AutoSize measures (screen metrics): the page is a scaled screen.
    s = QFontMetrics(font()).elidedText(s, Qt::ElideRight, text.width());
  p.setPen(Qt::black);
  p.save();
  p.setClipRect(text);
  p.drawText(text, Alignment(cell->format), s);
  p.restore();
}

int CGridCtrl::DrawRows(QPainter& p, int first, int last, bool withFixedRows) const {
  int y = 0;
  auto drawRow = [&](int r) {
    int x = 0;
    for (int c = 0; c < GetColumnCount(); ++c) {
      DrawCell(p, QRect(x, y, m_colWidths[size_t(c)], m_rowHeights[size_t(r)]), r, c);
      x += m_colWidths[size_t(c)];
    }
    y += m_rowHeights[size_t(r)];
  };
  if (withFixedRows)
    for (int r = 0; r < m_nFixedRows; ++r) drawRow(r);
  for (int r = first; r < last; ++r) drawRow(r);
  return y;
}

void CGridCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  DrawRows(p, m_nFixedRows, GetRowCount(), true);
}

int CGridCtrl::PrintPages(QPrinter& printer) {
  QPainter p;
  if (!p.begin(&printer)) return 0;
  p.setFont(font());
  // Grid pixels are screen pixels (96 to the inch); the page is in device pixels.
  QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  page.moveTo(0, 0);
  if (printer.fullPage()) {
    const double margin = kPageMarginMm / 25.4 * printer.resolution();
    page.adjust(margin, margin, -margin, -margin);
  }
  int gridWidth = 0, fixedHeight = 0;
  for (int w : m_colWidths) gridWidth += w;
  for (int r = 0; r < m_nFixedRows; ++r) fixedHeight += m_rowHeights[size_t(r)];
  double scale = printer.resolution() / 96.0;
  if (gridWidth * scale > page.width() && gridWidth > 0) scale = page.width() / gridWidth;
  const double rowsHeight = page.height() / scale - fixedHeight;

  int pages = 0;
  int row = m_nFixedRows;
  do {
    if (pages > 0) printer.newPage();
    // The rows that fit under the fixed rows; at least one, so a tall row still prints.
    int last = row;
    double used = 0;
    while (last < GetRowCount() && (last == row || used + m_rowHeights[size_t(last)] <= rowsHeight))
      used += m_rowHeights[size_t(last++)];
    p.save();
    p.translate(page.topLeft());
    p.scale(scale, scale);
    DrawRows(p, row, last, true);
    p.restore();
    ++pages;
    row = last;
  } while (row < GetRowCount());
  p.end();
  return pages;
}

bool CGridCtrl::Print() {
  std::unique_ptr<QPrinter> printer = vxgui::CPrompt::Current().PrintDialog();
  return printer && PrintPages(*printer) > 0;
}

void CGridCtrl::PrintPreview() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog dlg(&printer, parentWidget());
  connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { PrintPages(*target); });
  runPreview(dlg);
}

// The system log's printed page: a title on the first page, a table of 29 rows on the
// first page and 30 on each further one, the date and the page number below it. All
// lengths are millimetres of the device the painter is on.
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTreeWidget>
#include <ctime>

#include "MonitorEnv.h"
#include "SysLogDlg.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/ResolveFont.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/VxTranslate.h"

namespace {

constexpr double kInchPerMm = 0.03937007874015748;
constexpr int kCut[4] = {15, 15, 31, 127};  // characters kept of each cell
constexpr double kBorders[5] = {20, 40, 65, 95, 162};
constexpr double kRowHeight = 7;

struct Page {
  QPainter* p;
  double mmX, mmY;
  QFont titleFont, tableFont;
  QTreeWidget* list;
  int page, pages;

  double X(double mm) const { return mm * mmX; }
  double Y(double mm) const { return mm * mmY; }
  QRectF Rect(double x1, double y1, double x2, double y2) const { return QRectF(QPointF(X(x1), Y(y1)), QPointF(X(x2), Y(y2))); }
};

// The first `count` characters of `text`, never part of one.
QString Cut(const QString& text, int count) {
  std::string s = text.toStdString();
  size_t chars = 0, i = 0;
  while (i < s.size() && chars < static_cast<size_t>(count)) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    i += c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    ++chars;
  }
  return QString::fromStdString(std::string(vxp::Utf8Prefix(s, std::min(i, s.size()))));
}

std::string Today() {
  time_t now = MonitorEnv().now();
  struct tm local {};
  localtime_r(&now, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

void DrawPageOf(const Page& pg) {
  QPainter* p = pg.p;
  double top;
  int rows, first;
  if (pg.page == 1) {
    p->setFont(pg.titleFont);
    p->drawText(pg.Rect(0, 10, 182, 20), Qt::AlignCenter | Qt::TextSingleLine,
                QString::fromUtf8(GetTranslateText("System Log")));
    top = 25;
    rows = CPrintPreviewDlg::FIRST_PAGE_ROWS;
    first = 0;
  } else {
    top = 18;
    rows = CPrintPreviewDlg::PAGE_ROWS;
    first = CPrintPreviewDlg::PAGE_ROWS * pg.page - 31;
  }
  int total = pg.list ? pg.list->topLevelItemCount() : 0;
  int last = std::min(total, first + rows);
  p->setFont(pg.tableFont);
  // Header, then the rows.
  const char* titles[4] = {"Log serial number", "Operating person", "Operating time", "Operating content"};
  p->drawLine(QPointF(pg.X(20), pg.Y(top)), QPointF(pg.X(162), pg.Y(top)));
  int lines = 1 + std::max(0, last - first);
  for (int r = 0; r < lines; ++r) {
    double y1 = top + r * kRowHeight, y2 = y1 + kRowHeight;
    QTreeWidgetItem* item = r == 0 ? nullptr : pg.list->topLevelItem(first + r - 1);
    for (int c = 0; c < 4; ++c) {
      if (!item) {
        p->drawText(pg.Rect(kBorders[c], y1, kBorders[c + 1], y2), Qt::AlignCenter | Qt::TextSingleLine,
                    QString::fromUtf8(GetTranslateText(titles[c])));
      } else {
        p->drawText(pg.Rect(kBorders[c] + 1.5, y1, kBorders[c + 1], y2),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Cut(item->text(c), kCut[c]));
      }
    }
    p->drawLine(QPointF(pg.X(20), pg.Y(y2)), QPointF(pg.X(162), pg.Y(y2)));
    for (int c = 1; c < 4; ++c) p->drawLine(QPointF(pg.X(kBorders[c]), pg.Y(y1)), QPointF(pg.X(kBorders[c]), pg.Y(y2)));
  }
  double bottom = top + lines * kRowHeight;
  p->drawLine(QPointF(pg.X(20), pg.Y(top)), QPointF(pg.X(20), pg.Y(bottom)));
  p->drawLine(QPointF(pg.X(162), pg.Y(top)), QPointF(pg.X(162), pg.Y(bottom)));
  p->drawText(pg.Rect(20, bottom, 162, bottom + kRowHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
              QString::fromStdString(Today()));
  std::string pageText = FillConversions(GetTranslateText("Page %i of %i "), {pg.page, pg.pages});
  p->drawText(pg.Rect(20, bottom, 162, bottom + kRowHeight), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
              QString::fromStdString(pageText));
}

}  // namespace

void CSysLogDlg::DrawPrintPage(QPainter* pDC, tag_print_info info) {
  if (!pDC) return;
  bool printer = info.nData[tag_print_info::PRINTER] != 0;
  if (printer && !pDC->isActive()) {
    vxgui::MessageBox(GetTranslateText("unsuccessful connect to printer !"), "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  QPaintDevice* device = pDC->device();
  if (!device) return;
  pDC->save();
  Page pg{pDC,
          device->logicalDpiX() * kInchPerMm,
          device->logicalDpiY() * kInchPerMm,
          // Cells of 14 and 10 points at the device's vertical resolution.
          vxgui::ResolveFont("Times New Roman", (14 * device->logicalDpiY() + 36) / 72, 400),
          vxgui::ResolveFont("Times New Roman", (10 * device->logicalDpiY() + 36) / 72, 400),
          info.pPrintList,
          info.nData[tag_print_info::PAGE],
          info.nData[tag_print_info::PAGES]};
  pDC->setPen(QPen(Qt::black, 2, Qt::SolidLine));
  pDC->setBrush(Qt::NoBrush);
  if (!printer) {
    pDC->fillRect(QRectF(0, 0, device->width(), device->height()), Qt::white);
    pDC->drawRect(pg.Rect(0, 0, 182, 257));
    DrawPageOf(pg);
    pDC->restore();
    return;
  }
  auto* paged = dynamic_cast<QPagedPaintDevice*>(device);
  for (int page = 1; page <= pg.pages; ++page) {
    if (page > 1 && (!paged || !paged->newPage())) {
      vxgui::MessageBox(GetTranslateText("unsuccessful printing!"), "Error", MB_OK | MB_ICONSTOP);
      pDC->restore();
      if (auto* pr = dynamic_cast<QPrinter*>(device)) pr->abort();
      else pDC->end();
      return;
    }
    pg.page = page;
    DrawPageOf(pg);
  }
  pDC->restore();
  pDC->end();
}

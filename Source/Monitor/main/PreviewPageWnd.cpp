#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include "PrintPreviewDlg.h"
#include "VxGUI/Prompt.h"
#include "VxTranslate/VxTranslate.h"

namespace {

// The background around the page: a small two-tone weave of the preview's blue.
QPixmap BackgroundPattern() {
  QPixmap pattern(8, 8);
  pattern.fill(QColor(60, 70, 120));
  QPainter p(&pattern);
  p.setPen(QColor(78, 90, 148));
  p.drawLine(0, 0, 7, 7);
  p.drawLine(0, 7, 7, 0);
  return pattern;
}

}  // namespace

CPreviewPageWnd::CPreviewPageWnd(QWidget* pParent) : QAbstractScrollArea(pParent) {
  setObjectName(QString::number(IDD));
  setFrameShape(QFrame::NoFrame);
  m_dpiX = logicalDpiX();
  m_dpiY = logicalDpiY();
  m_pageSize = QSize(m_dpiX * 1820 / 254, m_dpiY * 2570 / 254);
  m_nWheelStep = WheelStepFor(QApplication::wheelScrollLines());
  m_pattern = BackgroundPattern();
  verticalScrollBar()->setSingleStep(LINE_STEP);
  horizontalScrollBar()->setSingleStep(LINE_STEP);
  UpdateRanges();
}

void CPreviewPageWnd::SetPrintInfo(PrintPageCallback callback, tag_print_info info) {
  m_callback = callback;
  m_info = info;
  m_nPages = info.nData[tag_print_info::PAGES];
  m_nCurPage = info.nData[tag_print_info::PAGE];
  viewport()->update();
}

void CPreviewPageWnd::SetPage(int nPages, int nCurPage) {
  m_nPages = nPages;
  m_nCurPage = nCurPage;
  viewport()->update();
}

QPoint CPreviewPageWnd::ScrollOffset() const {
  return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CPreviewPageWnd::UpdateRanges() {
  // The page plus one inch of margin; a page of the bar is what the window shows.
  QSize client = viewport()->size();
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, std::max(0, m_pageSize.height() + m_dpiY - client.height()));
  v->setPageStep(std::max(1, client.height()));
  v->setValue(0);
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, std::max(0, m_pageSize.width() + m_dpiX - client.width()));
  h->setPageStep(std::max(1, client.width()));
  h->setValue(0);
  viewport()->update();
}

void CPreviewPageWnd::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateRanges();
}

QImage CPreviewPageWnd::RenderPage() const {
  int w = static_cast<int>(m_dpiX / 25.4 * 182), h = static_cast<int>(m_dpiY / 25.4 * 257);
  QImage page(w, h, QImage::Format_RGB32);
  page.fill(Qt::white);
  // The renderer measures in millimetres from the device's DPI: the screen's.
  page.setDotsPerMeterX(qRound(m_dpiX / 0.0254));
  page.setDotsPerMeterY(qRound(m_dpiY / 0.0254));
  if (m_callback) {
    tag_print_info info = m_info;
    info.nData[tag_print_info::PAGE] = m_nCurPage;
    info.nData[tag_print_info::PRINTER] = 0;
    QPainter painter(&page);
    m_callback(&painter, info);
  }
  return page;
}

void CPreviewPageWnd::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  QPoint origin = ScrollOffset();
  p.setBrushOrigin(-origin);
  p.fillRect(viewport()->rect(), QBrush(m_pattern));
  p.drawImage(QPoint(m_dpiX / 2, m_dpiY / 2) - origin, RenderPage());
}

void CPreviewPageWnd::scrollContentsBy(int, int) { viewport()->update(); }

void CPreviewPageWnd::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (m_nWheelStep == 0) return;
  m_nWheelAccum += event->angleDelta().y();
  QScrollBar* v = verticalScrollBar();
  while (m_nWheelAccum >= m_nWheelStep) {
    v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    m_nWheelAccum -= m_nWheelStep;
  }
  while (m_nWheelAccum <= -m_nWheelStep) {
    v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    m_nWheelAccum += m_nWheelStep;
  }
}

void CPreviewPageWnd::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;  // they do not close the preview
    default: QAbstractScrollArea::keyPressEvent(event);
  }
}

void CPreviewPageWnd::PrintAll() {
  if (vxgui::MessageBox(GetTranslateText("Are you sure print?"), GetTranslateText("print prompt"),
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  std::unique_ptr<QPrinter> printer = vxgui::CPrompt::Current().PrintDialog();
  if (!printer || !m_callback) return;
  tag_print_info info = m_info;
  info.nData[tag_print_info::ROWS] = m_nPages;
  info.nData[tag_print_info::PAGE] = m_nCurPage;
  info.nData[tag_print_info::PRINTER] = 1;
  // The document starts with the painter; the callback reports a printer that did not.
  QPainter painter;
  painter.begin(printer.get());
  m_callback(&painter, info);
  if (painter.isActive()) painter.end();
}

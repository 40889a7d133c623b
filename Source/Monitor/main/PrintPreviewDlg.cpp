#include "PrintPreviewDlg.h"

#include <QAction>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolBar>

#include "VxTranslate/TranslateWindow.h"

namespace {

// The toolbar's 16 x 15 pictures, drawn here so they follow no theme.
QIcon ToolIcon(int nID) {
  QPixmap pm(16, 15);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 40, 110));
  auto left = [&](int x) { p.drawPolygon(QPolygon({QPoint(x + 6, 2), QPoint(x + 6, 13), QPoint(x, 7)})); };
  auto right = [&](int x) { p.drawPolygon(QPolygon({QPoint(x, 2), QPoint(x, 13), QPoint(x + 6, 7)})); };
  switch (nID) {
    case CPrintPreviewDlg::ID_FIRST:
      p.drawRect(2, 2, 2, 11);
      left(5);
      left(10);
      break;
    case CPrintPreviewDlg::ID_PRIOR: left(5); break;
    case CPrintPreviewDlg::ID_NEXT: right(5); break;
    case CPrintPreviewDlg::ID_LAST:
      right(0);
      right(5);
      p.drawRect(12, 2, 2, 11);
      break;
    case CPrintPreviewDlg::ID_GOTO:
      p.setPen(QPen(QColor(20, 40, 110), 1));
      p.setBrush(Qt::white);
      p.drawRect(2, 1, 9, 12);
      p.setBrush(QColor(200, 40, 40));
      p.setPen(Qt::NoPen);
      right(9);
      break;
    case CPrintPreviewDlg::ID_CLOSE:
      p.setPen(QPen(QColor(170, 20, 20), 2.2));
      p.drawLine(3, 2, 13, 12);
      p.drawLine(13, 2, 3, 12);
      break;
    case CPrintPreviewDlg::ID_PRINT:
      p.setPen(QPen(QColor(40, 40, 40), 1));
      p.setBrush(Qt::white);
      p.drawRect(4, 1, 8, 5);
      p.setBrush(QColor(130, 130, 140));
      p.drawRect(1, 6, 14, 6);
      p.setBrush(Qt::white);
      p.drawRect(4, 10, 8, 4);
      break;
  }
  return QIcon(pm);
}

}  // namespace

CPrintPreviewDlg::CPrintPreviewDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  setWindowTitle("Print Preview");
}

CPrintPreviewDlg::~CPrintPreviewDlg() = default;

int CPrintPreviewDlg::PagesFor(int nRows) {
  if (nRows <= 0) return 0;
  if (nRows <= FIRST_PAGE_ROWS) return 1;
  return 1 + (nRows - FIRST_PAGE_ROWS + PAGE_ROWS - 1) / PAGE_ROWS;
}

void CPrintPreviewDlg::SetPrintInfo(PrintPageCallback callback, tag_print_info info) {
  m_callback = callback;
  m_info = info;
  m_nRows = info.nData[tag_print_info::ROWS];
  m_nPages = PagesFor(m_nRows);
  m_info.nData[tag_print_info::PAGES] = m_nPages;
}

BOOL CPrintPreviewDlg::OnInitDialog() {
  if (m_nRows <= 0) {
    setResult(0);
    return FALSE;
  }
  if (m_bInit) return TRUE;
  setWindowIcon(QIcon(":/WattloreSE/mainframe_32.png"));
  setWindowState(windowState() | Qt::WindowMaximized);
  m_lineTop = new QFrame(this);
  m_lineTop->setObjectName(QString::number(IDC_LINE_TOP));
  m_lineBar = new QFrame(this);
  m_lineBar->setObjectName(QString::number(IDC_LINE_BAR));
  for (QFrame* line : {m_lineTop, m_lineBar}) {
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(1);
  }
  m_toolbar = new QToolBar(this);
  m_toolbar->setObjectName(QString::number(IDR_TOOLBAR));
  m_toolbar->setIconSize(QSize(16, 15));
  m_toolbar->setMovable(false);
  m_toolbar->setFloatable(false);
  m_toolbar->setAutoFillBackground(true);
  const int buttons[] = {ID_FIRST, ID_PRIOR, 0, ID_GOTO, 0, ID_NEXT, ID_LAST, 0, ID_CLOSE, 0, ID_PRINT};
  for (int id : buttons) {
    if (id == 0) {
      m_toolbar->addSeparator();
      continue;
    }
    // No string resources for these commands: their tips stay empty.
    QAction* action = m_toolbar->addAction(ToolIcon(id), QString());
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  }
  m_pPageWnd = new CPreviewPageWnd(this);
  tag_print_info info = m_info;
  info.nData[tag_print_info::PAGE] = m_nCurPage;
  m_pPageWnd->SetPrintInfo(m_callback, info);
  EnableButtons(false, true);
  if (m_nRows <= FIRST_PAGE_ROWS) {
    Action(ID_GOTO)->setEnabled(false);
    Action(ID_NEXT)->setEnabled(false);
    Action(ID_LAST)->setEnabled(false);
  }
  TranslateWindow(this);
  m_bInit = true;
  QResizeEvent resize(size(), size());
  resizeEvent(&resize);
  return TRUE;
}

int CPrintPreviewDlg::exec() {
  if (!OnInitDialog()) return 0;
  return QDialog::exec();
}

QAction* CPrintPreviewDlg::Action(int nID) const {
  if (!m_toolbar) return nullptr;
  for (QAction* a : m_toolbar->actions())
    if (a->data().toInt() == nID) return a;
  return nullptr;
}

void CPrintPreviewDlg::EnableButtons(bool firstPrior, bool nextLast) {
  Action(ID_FIRST)->setEnabled(firstPrior);
  Action(ID_PRIOR)->setEnabled(firstPrior);
  Action(ID_NEXT)->setEnabled(nextLast);
  Action(ID_LAST)->setEnabled(nextLast);
  Action(ID_GOTO)->setEnabled(true);
}

void CPrintPreviewDlg::ShowPage() {
  if (m_pPageWnd) m_pPageWnd->SetPage(m_nPages, m_nCurPage);
}

void CPrintPreviewDlg::OnCommand(int nID) {
  if (!m_bInit) return;
  // A disabled button sends nothing; the same holds for calls made by code.
  if (QAction* a = Action(nID); a && !a->isEnabled()) return;
  switch (nID) {
    case ID_FIRST:
      m_nCurPage = 1;
      EnableButtons(false, true);
      break;
    case ID_PRIOR:
      --m_nCurPage;
      if (m_nCurPage > 1) EnableButtons(true, true);
      else EnableButtons(false, true);
      break;
    case ID_GOTO: {
      CGotoPageDlg dlg(this);
      dlg.m_nPages = m_nPages;
      dlg.m_nCurPage = m_nCurPage;
      dlg.OnInitDialog();
      int result = runGotoPage ? runGotoPage(dlg) : dlg.exec();
      if (result != QDialog::Accepted) return;
      m_nCurPage = dlg.m_nSelPage;
      if (m_nCurPage <= 1) EnableButtons(false, true);
      else if (m_nCurPage >= m_nPages) EnableButtons(true, false);
      else EnableButtons(true, true);
      break;
    }
    case ID_NEXT:
      ++m_nCurPage;
      EnableButtons(true, m_nCurPage < m_nPages);
      break;
    case ID_LAST:
      m_nCurPage = m_nPages;
      EnableButtons(true, false);
      break;
    case ID_CLOSE: done(0); return;
    case ID_PRINT:
      if (m_pPageWnd) m_pPageWnd->PrintAll();
      return;
    default: return;
  }
  ShowPage();
}

void CPrintPreviewDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!m_bInit) return;
  int w = width(), h = height();
  m_lineTop->setGeometry(0, 0, w, 2);
  int barHeight = m_toolbar->sizeHint().height();
  m_toolbar->setGeometry(0, 2, w, barHeight);
  int below = 2 + barHeight;
  m_lineBar->setGeometry(0, below, w, 2);
  m_pPageWnd->setGeometry(0, below + 2, w, std::max(0, h - below - 2));
}

void CPrintPreviewDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(60, 70, 120));
}

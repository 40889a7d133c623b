// The list print preview: a maximised dialog with a paging toolbar over a window that
// shows one page at its real size, a "Go to page" dialog, and printing. The preview
// draws nothing of the list itself: the caller's page-drawing callback does.
#pragma once

#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <cstdint>
#include <functional>

#include "VxPlatform/WinTypes.h"

class QAction;
class QFrame;
class QLineEdit;
class QPainter;
class QPushButton;
class QToolBar;
class QTreeWidget;
namespace vxgui {
class CSpinButtonCtrl;
}

// The print-information record, passed by value. The preview reads and writes words 0
// to 3; the rest belongs to the caller. The caller's windows do not fit the 32-bit
// words, so they travel as the pointers after them (the record is never stored).
struct tag_print_info {
  enum : int { ROWS = 0, PAGES = 1, PAGE = 2, PRINTER = 3, WORDS = 72 };
  int32_t nData[WORDS] = {};
  QWidget* pOwner = nullptr;         // the caller's dialog (owner of its boxes)
  QTreeWidget* pPrintList = nullptr;  // the rows to print
};

// Draws page nData[PAGE] for the screen (nData[PRINTER] 0) into a page image, or all
// pages on a printer (nData[PRINTER] 1, the painter already on the printer).
using PrintPageCallback = void (*)(QPainter* pDC, tag_print_info info);

class CPreviewPageWnd : public QAbstractScrollArea {
 public:
  enum : int { IDD = 220, LINE_STEP = 15 };

  explicit CPreviewPageWnd(QWidget* pParent = nullptr);

  void SetPrintInfo(PrintPageCallback callback, tag_print_info info);
  void SetPage(int nPages, int nCurPage);
  // Asks, then prints every page through the callback once.
  void PrintAll();

  int CurrentPage() const { return m_nCurPage; }
  int Pages() const { return m_nPages; }
  // The page in screen pixels (182 x 257 mm at the screen's logical DPI).
  QSize PageSize() const { return m_pageSize; }
  int WheelStep() const { return m_nWheelStep; }
  // 120 / the system's wheel lines; 0 lines switches the wheel off.
  static int WheelStepFor(int nLines) { return nLines > 0 ? 120 / nLines : 0; }
  void SetWheelStep(int nStep) { m_nWheelStep = nStep; }
  QPoint ScrollOffset() const;
  // The page image as the callback drew it for the current page.
  QImage RenderPage() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void UpdateRanges();

  PrintPageCallback m_callback = nullptr;
  tag_print_info m_info;
  int m_nPages = 0, m_nCurPage = 1;
  QSize m_pageSize;
  int m_dpiX = 96, m_dpiY = 96;
  int m_nWheelStep = 0, m_nWheelAccum = 0;
  QPixmap m_pattern;
};

class CGotoPageDlg : public QDialog {
 public:
  enum : int { IDD = 228, IDC_PAGE = 1018, IDC_SPIN = 1117, IDC_CANCEL = 1003 };

  explicit CGotoPageDlg(QWidget* pParent = nullptr);

  int m_nPages = 1;
  int m_nCurPage = 1;
  int m_nSelPage = 1;

  // Spin range 1 to the page count, the current page shown, texts translated.
  void OnInitDialog();
  // OK: the typed page clamped into the page range becomes the chosen page; a text that
  // is not a number keeps the dialog open.
  void accept() override;
  int exec() override;

  QLineEdit* Edit() const { return m_edit; }
  vxgui::CSpinButtonCtrl* Spin() const { return m_spin; }

 private:
  // Leaving the edit: a typed number is clamped into the page range.
  void ClampEdit();

  QLineEdit* m_edit = nullptr;
  vxgui::CSpinButtonCtrl* m_spin = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  bool m_bInit = false;
};

class CPrintPreviewDlg : public QDialog {
 public:
  enum : int {
    IDD = 227,
    IDR_TOOLBAR = 1113,
    IDC_LINE_TOP = 1115,
    IDC_LINE_BAR = 1116,
    ID_FIRST = 32811,
    ID_PRIOR = 32812,
    ID_GOTO = 32814,
    ID_NEXT = 32815,
    ID_LAST = 32816,
    ID_CLOSE = 32818,
    ID_PRINT = 32819,
    FIRST_PAGE_ROWS = 29,
    PAGE_ROWS = 30,
  };

  explicit CPrintPreviewDlg(QWidget* pParent = nullptr);
  ~CPrintPreviewDlg() override;

  void SetPrintInfo(PrintPageCallback callback, tag_print_info info);
  // Builds the preview; FALSE when there is nothing to show (the dialog ends with 0).
  BOOL OnInitDialog();
  // Runs the preview; 0 at once without rows.
  int exec() override;

  // A toolbar command by its id.
  void OnCommand(int nID);
  // Chooses the page of the "Go to page" dialog (tests answer it here).
  std::function<int(CGotoPageDlg&)> runGotoPage;

  int CurrentPage() const { return m_nCurPage; }
  int Pages() const { return m_nPages; }
  QAction* Action(int nID) const;
  CPreviewPageWnd* PageWnd() const { return m_pPageWnd; }
  // Pages for a row count: 29 rows on the first page, 30 on each further one.
  static int PagesFor(int nRows);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void EnableButtons(bool firstPrior, bool nextLast);
  void ShowPage();

  PrintPageCallback m_callback = nullptr;
  tag_print_info m_info;
  int m_nRows = 0, m_nCurPage = 1, m_nPages = 0;
  bool m_bInit = false;
  QToolBar* m_toolbar = nullptr;
  QFrame* m_lineTop = nullptr;
  QFrame* m_lineBar = nullptr;
  CPreviewPageWnd* m_pPageWnd = nullptr;
};

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include "MonitorFixture.h"
#include "PrintPreviewDlg.h"
#include "VxGUI/SpinButtonCtrl.h"
#include "WattloreTesting/Screenshot.h"

namespace {

struct Call {
  int words[4];
  bool printerActive;
  QSize device;
};
std::vector<Call> g_calls;

void Record(QPainter* pDC, tag_print_info info) {
  g_calls.push_back({{info.nData[0], info.nData[1], info.nData[2], info.nData[3]},
                     pDC->isActive() && info.nData[3] == 1,
                     QSize(pDC->device()->width(), pDC->device()->height())});
  pDC->fillRect(0, 0, 40, 40, Qt::red);
}

tag_print_info Rows(int n) {
  tag_print_info info;
  info.nData[tag_print_info::ROWS] = n;
  info.nData[tag_print_info::PAGE] = 1;
  return info;
}

class PrintPreviewTest : public mtest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    g_calls.clear();
  }
  // The enabled state of first, prior, go to, next and last.
  static std::string Buttons(const CPrintPreviewDlg& dlg) {
    std::string s;
    for (int id : {CPrintPreviewDlg::ID_FIRST, CPrintPreviewDlg::ID_PRIOR, CPrintPreviewDlg::ID_GOTO,
                   CPrintPreviewDlg::ID_NEXT, CPrintPreviewDlg::ID_LAST})
      s += dlg.Action(id)->isEnabled() ? '1' : '0';
    return s;
  }
};

TEST_F(PrintPreviewTest, PageCountFollowsTheRows) {
  struct {
    int rows, pages;
    const char* buttons;
  } cases[] = {{1, 1, "00000"}, {29, 1, "00000"}, {30, 2, "00111"}, {59, 2, "00111"},
               {60, 3, "00111"}, {89, 3, "00111"}, {90, 4, "00111"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    CPrintPreviewDlg dlg;
    dlg.SetPrintInfo(&Record, Rows(c.rows));
    EXPECT_EQ(dlg.Pages(), c.pages);
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(Buttons(dlg), c.buttons);
    EXPECT_EQ(dlg.PageWnd()->Pages(), c.pages);
    EXPECT_EQ(dlg.CurrentPage(), 1);
  }
}

TEST_F(PrintPreviewTest, NoRowsEndsThePreviewAtOnce) {
  for (int rows : {0, -3}) {
    CPrintPreviewDlg dlg;
    dlg.SetPrintInfo(&Record, Rows(rows));
    EXPECT_EQ(dlg.Pages(), 0);
    EXPECT_EQ(dlg.exec(), 0);
    EXPECT_EQ(dlg.PageWnd(), nullptr);
  }
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(PrintPreviewTest, PagingButtonsWithFourPages) {
  CPrintPreviewDlg dlg;
  dlg.SetPrintInfo(&Record, Rows(90));
  ASSERT_TRUE(dlg.OnInitDialog());
  std::string typed;
  dlg.runGotoPage = [&](CGotoPageDlg& g) {
    g.Edit()->setText(QString::fromStdString(typed));
    g.accept();
    return g.result();
  };
  struct {
    int command;
    const char* typed;
    int page;
    const char* buttons;
  } steps[] = {{CPrintPreviewDlg::ID_NEXT, "", 2, "11111"},  {CPrintPreviewDlg::ID_NEXT, "", 3, "11111"},
               {CPrintPreviewDlg::ID_NEXT, "", 4, "11100"},  {CPrintPreviewDlg::ID_NEXT, "", 4, "11100"},
               {CPrintPreviewDlg::ID_PRIOR, "", 3, "11111"}, {CPrintPreviewDlg::ID_PRIOR, "", 2, "11111"},
               {CPrintPreviewDlg::ID_PRIOR, "", 1, "00111"}, {CPrintPreviewDlg::ID_PRIOR, "", 1, "00111"},
               {CPrintPreviewDlg::ID_LAST, "", 4, "11100"},  {CPrintPreviewDlg::ID_FIRST, "", 1, "00111"},
               {CPrintPreviewDlg::ID_GOTO, "3", 3, "11111"}, {CPrintPreviewDlg::ID_GOTO, "9", 4, "11100"},
               {CPrintPreviewDlg::ID_GOTO, "0", 1, "00111"}, {CPrintPreviewDlg::ID_GOTO, " 4 ", 4, "11100"},
               {CPrintPreviewDlg::ID_GOTO, "2", 2, "11111"}, {CPrintPreviewDlg::ID_GOTO, "1", 1, "00111"},
               {CPrintPreviewDlg::ID_GOTO, "two", 1, "00111"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.command) + " " + s.typed);
    typed = s.typed;
    dlg.OnCommand(s.command);
    EXPECT_EQ(dlg.CurrentPage(), s.page);
    EXPECT_EQ(dlg.PageWnd()->CurrentPage(), s.page);
    EXPECT_EQ(Buttons(dlg), s.buttons);
  }
  // The word that is not a number got the exchange message and left the page alone.
  ASSERT_FALSE(prompt.Boxes().empty());
  EXPECT_EQ(prompt.Boxes().back().text, "Please enter an integer.");
}

TEST_F(PrintPreviewTest, GotoDialogStartsOnTheCurrentPageAndClampsWhatIsTyped) {
  CGotoPageDlg dlg;
  dlg.m_nPages = 7;
  dlg.m_nCurPage = 3;
  dlg.OnInitDialog();
  EXPECT_EQ(dlg.Edit()->text(), "3");
  int lo = 0, hi = 0;
  dlg.Spin()->GetRange(lo, hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 7);
  ASSERT_TRUE(wtest::SaveScreenshot(dlg, "GotoPageDlg"));
  struct {
    const char* typed;
    const char* after;
  } cases[] = {{"12", "7"}, {"-4", "1"}, {"5", "5"}, {"x", "x"}};
  for (const auto& c : cases) {
    dlg.Edit()->setText(c.typed);
    emit dlg.Edit()->editingFinished();
    EXPECT_EQ(dlg.Edit()->text().toStdString(), c.after) << c.typed;
  }
  dlg.Edit()->setText("6");
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_nSelPage, 6);
}

TEST_F(PrintPreviewTest, CloseEndsWithZero) {
  CPrintPreviewDlg dlg;
  dlg.SetPrintInfo(&Record, Rows(40));
  ASSERT_TRUE(dlg.OnInitDialog());
  QTimer::singleShot(0, &dlg, [&] { dlg.Action(CPrintPreviewDlg::ID_CLOSE)->trigger(); });
  EXPECT_EQ(dlg.exec(), 0);
}

TEST_F(PrintPreviewTest, ScreenPageIsDrawnForTheCurrentPageAtTheScreensSize) {
  CPrintPreviewDlg dlg;
  dlg.SetPrintInfo(&Record, Rows(60));
  ASSERT_TRUE(dlg.OnInitDialog());
  dlg.OnCommand(CPrintPreviewDlg::ID_NEXT);
  CPreviewPageWnd* wnd = dlg.PageWnd();
  QImage page = wnd->RenderPage();
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ((std::vector<int>(g_calls[0].words, g_calls[0].words + 4)), (std::vector<int>{60, 3, 2, 0}));
  int dpiX = wnd->logicalDpiX(), dpiY = wnd->logicalDpiY();
  EXPECT_EQ(page.width(), static_cast<int>(dpiX / 25.4 * 182));
  EXPECT_EQ(page.height(), static_cast<int>(dpiY / 25.4 * 257));
  EXPECT_EQ(wnd->PageSize(), QSize(dpiX * 1820 / 254, dpiY * 2570 / 254));
  EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(PrintPreviewTest, WheelScrollsLinesOfFifteenPixels) {
  int saved = QApplication::wheelScrollLines();
  QApplication::setWheelScrollLines(3);
  EXPECT_EQ(CPreviewPageWnd().WheelStep(), 40);
  QApplication::setWheelScrollLines(saved);
  struct {
    int lines, delta, moved;
  } cases[] = {{3, -120, 45}, {1, -120, 15}, {3, -60, 15}, {0, -120, 0}, {200, -120, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    CPreviewPageWnd wnd;
    wnd.SetWheelStep(CPreviewPageWnd::WheelStepFor(c.lines));
    wnd.resize(400, 300);
    wnd.show();
    QApplication::processEvents();
    EXPECT_EQ(wnd.ScrollOffset(), QPoint(0, 0));
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(wnd.viewport(), &wheel);
    EXPECT_EQ(wnd.ScrollOffset().y(), c.moved);
    QWheelEvent back(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -c.delta), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(wnd.viewport(), &back);
    EXPECT_EQ(wnd.ScrollOffset().y(), 0);
  }
}

TEST_F(PrintPreviewTest, ScrollRangeIsThePagePlusAnInch) {
  CPreviewPageWnd wnd;
  wnd.resize(300, 200);
  wnd.show();
  QApplication::processEvents();
  QSize client = wnd.viewport()->size();
  EXPECT_EQ(wnd.verticalScrollBar()->maximum(), wnd.PageSize().height() + wnd.logicalDpiY() - client.height());
  EXPECT_EQ(wnd.horizontalScrollBar()->maximum(), wnd.PageSize().width() + wnd.logicalDpiX() - client.width());
  EXPECT_EQ(wnd.verticalScrollBar()->pageStep(), client.height());
  EXPECT_EQ(wnd.verticalScrollBar()->singleStep(), 15);
}

TEST_F(PrintPreviewTest, EnterAndEscapeDoNotCloseThePreview) {
  CPrintPreviewDlg dlg;
  dlg.SetPrintInfo(&Record, Rows(40));
  ASSERT_TRUE(dlg.OnInitDialog());
  dlg.show();
  for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(dlg.PageWnd(), &press);
    EXPECT_TRUE(dlg.isVisible()) << key;
  }
  dlg.hide();
}

TEST_F(PrintPreviewTest, PrintAskedFirstAndCalledOnceForThePrinter) {
  QTemporaryDir dir;
  std::string pdf = dir.filePath("out.pdf").toStdString();
  struct {
    const char* name;
    int answer;
    std::optional<std::string> printTo;
    int dialogs;
    size_t calls;
  } cases[] = {{"No", IDNO, pdf, 0, 0}, {"Cancel", IDYES, std::nullopt, 1, 0}, {"print", IDYES, pdf, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_calls.clear();
    wtest::AnsweringPrompt answers;
    answers.Answer(c.answer);
    answers.AnswerPrint(c.printTo);
    CPrintPreviewDlg dlg;
    dlg.SetPrintInfo(&Record, Rows(59));
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.OnCommand(CPrintPreviewDlg::ID_NEXT);
    g_calls.clear();
    dlg.OnCommand(CPrintPreviewDlg::ID_PRINT);
    ASSERT_EQ(answers.Boxes().size(), 1u);
    EXPECT_EQ(answers.Boxes()[0].text, "Are you sure print?");
    EXPECT_EQ(answers.Boxes()[0].caption, "print prompt");
    EXPECT_EQ(answers.Boxes()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(answers.PrintDialogs(), c.dialogs);
    ASSERT_EQ(g_calls.size(), c.calls);
    if (c.calls) {
      EXPECT_EQ((std::vector<int>(g_calls[0].words, g_calls[0].words + 4)), (std::vector<int>{2, 2, 2, 1}));
      EXPECT_TRUE(g_calls[0].printerActive);
    }
  }
}

}  // namespace

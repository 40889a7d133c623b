#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "MonitorFixture.h"
#include "SysLogDlg.h"
#include "VxDB.h"
#include "VxSettings/CommonUtil.h"
#include "VxTranslate/VxTranslate.h"
#include "WattloreTesting/PdfPages.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

const char* kStatus = "(Current %d/%d Page  %d records in total)";

class SysLogDlgTest : public mtest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    // Saturday 2026-12-27 12:00 local time: the range starts on 2026-12-17.
    MonitorEnv().now = [] { return time_t(QDateTime(QDate(2026, 12, 27), QTime(12, 0)).toSecsSinceEpoch()); };
  }
  void Connect(const wtest::TestDatabase& server, const std::string& name) {
    ASSERT_TRUE(m_db.Connect(name.c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()));
  }
  // `n` rows by operator 8, one minute apart from 2026-12-20 08:00, memo "memo <i>"
  // (sl_id i in a fresh table).
  static void Fill(wtest::SchemaDatabase& db, int n, const std::function<std::string(int)>& memo = {}) {
    std::string sql;
    for (int i = 1; i <= n; ++i) {
      QDateTime t(QDate(2026, 12, 20), QTime(8, 0));
      std::string m = memo ? memo(i) : "memo " + std::to_string(i);
      sql += std::string(sql.empty() ? "" : ",") + "(0,8,'" +
             t.addSecs(60 * i).toString("yyyy-MM-dd HH:mm:ss").toStdString() + "','" + m + "')";
    }
    if (n > 0) {
      ASSERT_EQ(db.Execute("insert into t_systemlog (sl_objectid,u_id,sl_occurtime,sl_memo) values " + sql), "");
    }
  }
  void Open(CSysLogDlg& dlg, int user = 8) {
    dlg.m_pDB = &m_db;
    dlg.m_nUserID = user;
    dlg.OnInitDialog();
  }
  static std::vector<std::string> Column(QTreeWidget* list, int c) {
    std::vector<std::string> v;
    for (int r = 0; r < list->topLevelItemCount(); ++r) v.push_back(list->topLevelItem(r)->text(c).toStdString());
    return v;
  }
  static std::vector<int> Ids(QTreeWidget* list) {
    std::vector<int> v;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
      v.push_back(list->topLevelItem(r)->data(0, CCommonUtil::kItemDataRole).toInt());
    return v;
  }
  static std::vector<int> Descending(int from, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(from - i);
    return v;
  }
  static std::string Status(int p, int n, int total) {
    return "(Current " + std::to_string(p) + "/" + std::to_string(n) + " Page  " + std::to_string(total) +
           " records in total)";
  }
  std::string Label(CSysLogDlg& dlg, int id) {
    return dlg.findChild<QWidget*>(QString::number(id))->property("text").toString().toStdString();
  }

  CVxDB m_db;
};

TEST_F(SysLogDlgTest, SixtyRowsPageNewestFirst) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  Fill(db, 60);
  CSysLogDlg dlg;
  Open(dlg);
  EXPECT_EQ(dlg.PageStatus(), Status(1, 3, 60));
  EXPECT_EQ(Label(dlg, CSysLogDlg::IDC_PAGE_STATUS), Status(1, 3, 60));
  EXPECT_EQ(Ids(dlg.LogList()), Descending(60, 25));
  EXPECT_EQ(Column(dlg.LogList(), 1)[0], "operator");
  EXPECT_EQ(Column(dlg.LogList(), 2)[0], "2026-12-20 09:00:00");
  EXPECT_EQ(Column(dlg.LogList(), 3)[0], "memo 60");
  struct {
    int command;
    const char* typed;
    int page, newest, rows;
    const char* buttons;  // first, prior, next, last enabled
  } steps[] = {{CSysLogDlg::IDC_PRIOR, "", 1, 60, 25, "0011"}, {CSysLogDlg::IDC_NEXT, "", 2, 35, 25, "1111"},
               {CSysLogDlg::IDC_LAST, "", 3, 10, 10, "1100"},  {CSysLogDlg::IDC_NEXT, "", 3, 10, 10, "1100"},
               {CSysLogDlg::IDC_FIRST, "", 1, 60, 25, "0011"}, {CSysLogDlg::IDC_GOTO, "2", 2, 35, 25, "1111"},
               {CSysLogDlg::IDC_GOTO, "9", 3, 10, 10, "1100"}, {CSysLogDlg::IDC_GOTO, "0", 1, 60, 25, "0011"},
               {CSysLogDlg::IDC_GOTO, "x", 1, 60, 25, "0011"}, {CSysLogDlg::IDC_PRIOR, "", 1, 60, 25, "0011"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.command) + " " + s.typed);
    if (*s.typed) dlg.GotoEdit()->setText(s.typed);
    EXPECT_TRUE(dlg.OnCommand(s.command));
    EXPECT_EQ(dlg.CurrentPage(), s.page);
    EXPECT_EQ(dlg.PageStatus(), Status(s.page, 3, 60));
    EXPECT_EQ(Ids(dlg.LogList()), Descending(s.newest, s.rows));
    std::vector<std::string> numbers;
    for (int i = 1; i <= s.rows; ++i) numbers.push_back(std::to_string(i));
    EXPECT_EQ(Column(dlg.LogList(), 0), numbers);
    std::string buttons;
    for (int id : {CSysLogDlg::IDC_FIRST, CSysLogDlg::IDC_PRIOR, CSysLogDlg::IDC_NEXT, CSysLogDlg::IDC_LAST})
      buttons += dlg.findChild<QPushButton*>(QString::number(id))->isEnabled() ? '1' : '0';
    EXPECT_EQ(buttons, s.buttons);
  }
  // "x" is not a page: the exchange said so, and the page stayed.
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Please enter an integer."}));
  EXPECT_EQ(dlg.GotoEdit()->text(), "x");
  EXPECT_FALSE(dlg.OnCommand(CSysLogDlg::IDC_EXPORT));
  // Exit empties the list as the window goes.
  dlg.findChild<QPushButton*>(QString::number(CSysLogDlg::IDC_EXIT))->click();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(dlg.LogList()->topLevelItemCount(), 0);
}

TEST_F(SysLogDlgTest, EmptyLogShowsPageZeroWithoutNegativeOffsets) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  wtest::WatchCapture watch;
  CSysLogDlg dlg;
  Open(dlg);
  EXPECT_EQ(dlg.PageCount(), 0);
  EXPECT_EQ(dlg.PageStatus(), Status(1, 0, 0));
  struct {
    int command;
    const char* typed;
    int page;
  } steps[] = {{CSysLogDlg::IDC_NEXT, "", 1}, {CSysLogDlg::IDC_LAST, "", 0}, {CSysLogDlg::IDC_FIRST, "", 1},
               {CSysLogDlg::IDC_GOTO, "5", 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.command);
    if (*s.typed) dlg.GotoEdit()->setText(s.typed);
    dlg.OnCommand(s.command);
    EXPECT_EQ(dlg.CurrentPage(), s.page);
    EXPECT_EQ(dlg.PageStatus(), Status(s.page, 0, 0));
    EXPECT_EQ(dlg.LogList()->topLevelItemCount(), 0);
  }
  EXPECT_FALSE(watch.Contains("Fail!"));
  EXPECT_FALSE(watch.Contains("-25"));
}

TEST_F(SysLogDlgTest, RangeCoversWholeDaysAndFilterRunsOnlyAfterAChange) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  ASSERT_EQ(db.Execute("insert into t_systemlog (u_id,sl_occurtime,sl_memo) values (8,'2026-12-19 23:59:59','before'),"
                       "(8,'2026-12-20 00:00:00','midnight'),(1,'2026-12-20 12:00:00','noon'),"
                       "(8,'2026-12-20 23:59:59','last second'),(8,'2026-12-21 00:00:00','after')"),
            "");
  CSysLogDlg dlg;
  Open(dlg);
  EXPECT_EQ(dlg.Total(), 5);
  dlg.StartDate()->setDate(QDate(2026, 12, 20));
  dlg.EndDate()->setDate(QDate(2026, 12, 20));
  int before = m_db.GetStatementCounts().open;
  dlg.OnFilter();
  EXPECT_EQ(Column(dlg.LogList(), 3), (std::vector<std::string>{"last second", "noon", "midnight"}));
  EXPECT_EQ(dlg.PageStatus(), Status(1, 1, 3));
  int afterFirst = m_db.GetStatementCounts().open;
  EXPECT_GT(afterFirst, before);
  dlg.OnFilter();
  EXPECT_EQ(m_db.GetStatementCounts().open, afterFirst);
  // The hidden operator filter: only operator 1's entries.
  auto* operators = dlg.findChild<QComboBox*>(QString::number(CSysLogDlg::IDC_OPERATOR));
  ASSERT_EQ(operators->count(), 4);
  EXPECT_EQ(operators->itemText(0), "All the persons");
  EXPECT_EQ(operators->itemData(1).toInt(), 1);
  EXPECT_FALSE(operators->isVisibleTo(&dlg));
  operators->setCurrentIndex(1);
  dlg.OnFilter();
  EXPECT_EQ(Column(dlg.LogList(), 3), (std::vector<std::string>{"noon"}));
  EXPECT_EQ(Column(dlg.LogList(), 1), (std::vector<std::string>{"admin"}));
  // A start after the end is refused before any statement.
  dlg.StartDate()->setDate(QDate(2026, 12, 21));
  int counted = m_db.GetStatementCounts().open;
  dlg.OnFilter();
  EXPECT_EQ(m_db.GetStatementCounts().open, counted);
  EXPECT_EQ(prompt.Texts(),
            (std::vector<std::string>{"Setting time error, the end time must be later than the Start time!"}));
  EXPECT_EQ(Column(dlg.LogList(), 3), (std::vector<std::string>{"noon"}));
}

TEST_F(SysLogDlgTest, DatabaseFailureKeepsThePageShown) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  Fill(db, 30);
  CSysLogDlg dlg;
  Open(dlg);
  ASSERT_EQ(db.Execute("drop table t_systemlog"), "");
  wtest::WatchCapture watch;
  dlg.OnCommand(CSysLogDlg::IDC_NEXT);
  EXPECT_TRUE(watch.Contains("SysLogDlg  m_pDB->Open ("));
  EXPECT_EQ(Ids(dlg.LogList()), Descending(30, 25));
  EXPECT_EQ(dlg.PageStatus(), Status(1, 2, 30));
  watch.Clear();
  dlg.OnPrint();
  EXPECT_TRUE(watch.Contains("SysLogDlg  m_pDB->Open ("));
  EXPECT_EQ(dlg.PrintList()->topLevelItemCount(), 0);
}

TEST_F(SysLogDlgTest, ExportWritesThePageAsItStands) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  Fill(db, 30, [](int i) { return i == 30 ? std::string("登录, 设备 A") : "memo " + std::to_string(i); });
  CSysLogDlg dlg;
  Open(dlg);
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("old.csv"));
  std::string expected = "Log serial number,Operating person,Operating time,Operating content\r\n";
  for (int r = 1; r <= 25; ++r) {
    int id = 31 - r;
    QDateTime t = QDateTime(QDate(2026, 12, 20), QTime(8, 0)).addSecs(60 * id);
    expected += std::to_string(r) + ",operator," + t.toString("yyyy-MM-dd HH:mm:ss").toStdString() + "," +
                (id == 30 ? "登录, 设备 A" : "memo " + std::to_string(id)) + "\r\n";
  }
  struct {
    std::string chosen, written;
  } cases[] = {{dir.filePath("log.txt").toStdString(), dir.filePath("log.txt.csv").toStdString()},
               {dir.filePath("old.csv/log").toStdString(), dir.filePath("old.csv/log").toStdString()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    prompt.AnswerFile(c.chosen);
    dlg.OnExport();
    QFile f(QString::fromStdString(c.written));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), expected);
  }
  // A cell longer than any line buffer is written whole.
  std::string big(5000, 'w');
  dlg.LogList()->topLevelItem(0)->setText(3, QString::fromStdString(big));
  prompt.AnswerFile(dir.filePath("big.csv").toStdString());
  dlg.OnExport();
  QFile f(dir.filePath("big.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_NE(f.readAll().toStdString().find(",operator,2026-12-20 08:30:00," + big + "\r\n"), std::string::npos);
  // A file that cannot be made, and Cancel.
  prompt.AnswerFile(std::string("/nonexistent-folder/x.csv"));
  dlg.OnExport();
  prompt.AnswerFile(std::nullopt);
  dlg.OnExport();
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Save files:/nonexistent-folder/x.csv-->Fail！"}));
}

TEST_F(SysLogDlgTest, ClearAllIsTheAdministratorsAndLeavesItsOwnEntry) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  Fill(db, 12);
  {
    CSysLogDlg dlg;
    Open(dlg, 8);
    auto* clear = dlg.findChild<QPushButton*>(QString::number(CSysLogDlg::IDC_CLEAR_ALL));
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_FALSE(dlg.findChild<QPushButton*>(QString::number(CSysLogDlg::IDC_DELETE))->isEnabled());
    dlg.OnClearAll();
    EXPECT_TRUE(prompt.Boxes().empty());
    EXPECT_EQ(db.Scalar("select count(*) from t_systemlog"), "12");
  }
  struct {
    const char* name;
    int answer;
    const char* rows;
  } cases[] = {{"cancel", IDCANCEL, "12"}, {"ok", IDOK, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSysLogDlg dlg;
    Open(dlg, 7);
    EXPECT_TRUE(dlg.findChild<QPushButton*>(QString::number(CSysLogDlg::IDC_CLEAR_ALL))->isEnabled());
    prompt.Answer(c.answer);
    dlg.OnClearAll();
    ASSERT_FALSE(prompt.Boxes().empty());
    EXPECT_EQ(prompt.Boxes().back().text, "Are you sure for deleting?");
    EXPECT_EQ(prompt.Boxes().back().caption, "system information");
    EXPECT_EQ(db.Scalar("select count(*) from t_systemlog"), c.rows);
    EXPECT_EQ(dlg.LogList()->topLevelItemCount(), c.answer == IDOK ? 0 : 12);
  }
  EXPECT_EQ(db.Scalar("select concat(u_id, ' ', sl_objectid, ' ', sl_memo) from t_systemlog"),
            "7 0 Delete all the system log");
}

TEST_F(SysLogDlgTest, TranslatedStatusIsNeverAFormat) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  Fill(db, 60);
  folder_.WriteFile("xx.lng", std::string("|") + kStatus + "||第%d/%d页 %s%n 共%d条 100%|");
  folder_.WriteFile("back.lng", std::string("|") + kStatus + "||" + kStatus + "|");
  ASSERT_EQ(SetLocalLang("xx"), 1);
  CSysLogDlg dlg;
  Open(dlg);
  SetLocalLang("back");
  EXPECT_EQ(dlg.PageStatus(), "第1/3页 %s%n 共60条 100%");
  EXPECT_EQ(FillConversions("Page %i of %i ", {2, 3}), "Page 2 of 3 ");
  EXPECT_EQ(FillConversions("%d%%d %i", {7}), "7%%d %i");
}

class SysLogPrintTest : public SysLogDlgTest {
 protected:
  // Prints the filtered log of `dlg` into `pdf` through the preview's print command.
  void Print(CSysLogDlg& dlg, const std::string& pdf, QWidget** shown = nullptr) {
    dlg.runPreview = [&](CPrintPreviewDlg& preview) {
      EXPECT_TRUE(preview.OnInitDialog());
      prompt.Answer(IDYES);
      prompt.AnswerPrint(pdf);
      preview.OnCommand(CPrintPreviewDlg::ID_PRINT);
      if (shown) {
        preview.setWindowState(Qt::WindowNoState);
        preview.resize(1000, 760);
        preview.show();
        QApplication::processEvents();
        preview.OnCommand(CPrintPreviewDlg::ID_NEXT);
        EXPECT_TRUE(wtest::SaveScreenshot(preview, "PrintPreviewDlg"));
        preview.hide();
        *shown = &preview;
      }
      return 0;
    };
    dlg.OnPrint();
  }
  // Words of one page with their top and bottom in millimetres.
  struct Word {
    std::string text;
    double top, bottom;
  };
  static std::vector<Word> Words(const std::string& pdf, int page) {
    std::vector<Word> words;
    for (const wtest::PdfWord& w : wtest::PdfWords(pdf, page))
      words.push_back({w.text, w.yMin / 72 * 25.4, w.yMax / 72 * 25.4});
    return words;
  }
};

TEST_F(SysLogPrintTest, FiftyNineRowsPrintOnTwoPages) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  ASSERT_EQ(db.Execute("insert into t_user (u_id,u_name) values (9,'张伟')"), "");
  std::string longMemo;
  for (int i = 0; i < 20; ++i) longMemo += "ABCDEFGHI" + std::to_string(i % 10);
  Fill(db, 59, [&](int i) { return i == 59 ? longMemo : "memo" + std::to_string(i); });
  CSysLogDlg dlg;
  Open(dlg);
  QTemporaryDir dir;
  std::string pdf = dir.filePath("log.pdf").toStdString();
  QWidget* preview = nullptr;
  Print(dlg, pdf, &preview);
  EXPECT_NE(preview, nullptr);
  ASSERT_EQ(dlg.PrintList()->topLevelItemCount(), 59);
  EXPECT_EQ(wtest::PdfPageCount(pdf), 2);

  // Page 1: the title, 29 rows numbered from 1.
  auto first = Words(pdf, 1);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0].text, "System");
  EXPECT_GE(first[0].top, 10);
  EXPECT_LE(first[0].bottom, 20);
  auto page1 = std::find_if(first.begin(), first.end(), [](const Word& w) { return w.text == "memo31"; });
  EXPECT_NE(page1, first.end());
  EXPECT_EQ(std::find_if(first.begin(), first.end(), [](const Word& w) { return w.text == "memo30"; }), first.end());

  // Page 2: no title; the header at 18 mm, then row 30 of the whole log.
  auto second = Words(pdf, 2);
  ASSERT_GE(second.size(), 4u);
  EXPECT_EQ(second[0].text, "Log");
  EXPECT_GE(second[0].top, 18);
  EXPECT_LE(second[0].bottom, 25);
  auto row30 = std::find_if(second.begin(), second.end(), [](const Word& w) { return w.text == "30"; });
  ASSERT_NE(row30, second.end());
  EXPECT_GE(row30->top, 25);
  EXPECT_LE(row30->bottom, 32);
  EXPECT_EQ((row30 + 1)->text, "operator");
  EXPECT_EQ((row30 + 3)->text, "08:30:00");
  EXPECT_EQ((row30 + 4)->text, "memo30");
  EXPECT_EQ(std::find_if(second.begin(), second.end(), [](const Word& w) { return w.text == "memo31"; }),
            second.end());
  std::string text = wtest::PdfPageText(pdf, 2);
  EXPECT_NE(text.find("Page 2 of 2"), std::string::npos);
  EXPECT_NE(text.find("2026-12-27"), std::string::npos);

  // The first page, for reviewers.
  std::string shot = wtest::ScreenshotFolder() + "/SysLogPrintPage";
  wtest::PdfPageToPng(pdf, 1, shot);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(shot + ".png")));
}

// A device that keeps the texts drawn on it: cells are cut before they are drawn, and
// the cell's clip hides what a cell cannot show.
class TextRecorder : public QPaintDevice {
 public:
  std::vector<std::string> texts;
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return 2150;
      case PdmHeight: return 3040;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 300;
      case PdmDepth: return 32;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(TextRecorder* owner) : owner_(owner) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { owner_->texts.push_back(item.text().toStdString()); }
    Type type() const override { return QPaintEngine::User; }

   private:
    TextRecorder* owner_;
  };
  mutable Engine engine_{this};
};

TEST_F(SysLogPrintTest, CellsAreCutToTheirCharacterCounts) {
  QTreeWidget list;
  std::string latin, chinese;
  for (int i = 0; i < 200; ++i) {
    latin += static_cast<char>('A' + i % 26);
    chinese += "电";
  }
  std::string name = "操作员操作员操作员操作员操作员操作员";  // 18 characters
  list.addTopLevelItem(new QTreeWidgetItem({"1234567890123456789", QString::fromStdString(name), "2026-12-20 08:30:00",
                                            QString::fromStdString(latin)}));
  list.addTopLevelItem(new QTreeWidgetItem({"2", "b", "t", QString::fromStdString(chinese)}));
  tag_print_info info;
  info.nData[tag_print_info::ROWS] = 2;
  info.nData[tag_print_info::PAGES] = 1;
  info.nData[tag_print_info::PAGE] = 1;
  info.pPrintList = &list;
  TextRecorder device;
  {
    QPainter painter(&device);
    CSysLogDlg::DrawPrintPage(&painter, info);
  }
  auto has = [&](const std::string& t) { return std::find(device.texts.begin(), device.texts.end(), t) != device.texts.end(); };
  EXPECT_TRUE(has("123456789012345"));
  EXPECT_TRUE(has(name.substr(0, 15 * 3)));
  EXPECT_TRUE(has("2026-12-20 08:30:00"));
  EXPECT_TRUE(has(latin.substr(0, 127)));
  EXPECT_TRUE(has(chinese.substr(0, 127 * 3)));
  EXPECT_TRUE(has("System Log"));
  EXPECT_TRUE(has("Page 1 of 1 "));
  EXPECT_TRUE(has("2026-12-27"));
}

TEST_F(SysLogPrintTest, PrinterThatDoesNotStartIsReported) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  Fill(db, 3);
  CSysLogDlg dlg;
  Open(dlg);
  Print(dlg, "/nonexistent-folder/log.pdf");
  ASSERT_EQ(prompt.Boxes().size(), 2u);
  EXPECT_EQ(prompt.Boxes()[1].text, "unsuccessful connect to printer !");
  EXPECT_EQ(prompt.Boxes()[1].caption, "Error");
  EXPECT_EQ(prompt.Boxes()[1].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
}

TEST_F(SysLogDlgTest, Screenshot) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  ASSERT_EQ(db.Execute("update t_user set u_name='张伟' where u_id=8"), "");
  const char* memos[] = {"用户登录", "修改设备参数: UPS-机房A", "确认告警: 市电中断", "用户注销", "新增区域: 二号楼"};
  Fill(db, 60, [&](int i) { return std::string(memos[i % 5]); });
  CSysLogDlg dlg;
  Open(dlg, 1);
  dlg.resize(680, 520);
  EXPECT_TRUE(wtest::SaveScreenshot(dlg, "SysLogDlg"));
}

}  // namespace

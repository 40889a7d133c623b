#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <clocale>
#include <cstdlib>

#include "AreaStatusDlg.h"
#include "MonitorIds.h"
#include "VxDB.h"
#include "VxGUI/MainWindow.h"
#include "VxGUI/PPToolTip.h"
#include "VxGUI/WindowBridge.h"
#include "VxTranslate/VxTranslate.h"
#include "WattloreTesting/ChannelCapture.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using wtest::SchemaDatabase;

// The frame's main window as the page sees it: it records what it is sent.
struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Message&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Message& m) {
  return os << "{" << m.message << ", 0x" << std::hex << m.wParam << ", 0x" << m.lParam << std::dec << "}";
}

class RecordingMainWindow {
 public:
  RecordingMainWindow() {
    bridge_ = new vxgui::WindowBridge(&widget_, [this](HWND, UINT msg, WPARAM w, LPARAM l) {
      if (msg == WM_COMMAND || msg == WM_FRAME_NOTIFY) messages.push_back({msg, w, l});
      return LRESULT(0);
    });
    vxgui::SetMainWindow(&widget_, bridge_->Handle());
  }
  ~RecordingMainWindow() { vxgui::SetMainWindow(nullptr, nullptr); }
  std::vector<Message> messages;

 private:
  QWidget widget_;
  vxgui::WindowBridge* bridge_;
};

// The page with its management operations recorded.
class Page : public CAreaStatusDlg {
 public:
  using CAreaStatusDlg::CAreaStatusDlg;
  void ManagerAreaORDev(int nID, int nOp) override { operations.emplace_back(nID, nOp); }
  std::vector<std::pair<int, int>> operations;
  int Refilled() const { return m_bRefilled; }
  void ClearRefilled() { m_bRefilled = 0; }
};

struct Dev {
  int id, type, area, level;
  const char* name;
  const char* ip;
};

// Levels {4, 3, 2, 0, -2, 1, -1} over types 1, 10 and 12, in two areas.
const Dev kDevices[] = {
    {1, 1, 3001, 4, "一号UPS", "127.0.0.11"},   {2, 10, 3001, 3, "三相主机", "127.0.0.12"},
    {3, 12, 3002, 2, "电池组A", "127.0.0.13"},  {4, 1, 3001, 0, "新装UPS", "127.0.0.14"},
    {5, 10, 3002, -2, "机房三相", "127.0.0.15"}, {6, 12, 3001, 1, "电池组B", "127.0.0.16"},
    {7, 1, 3002, -1, "备用UPS", "127.0.0.17"},   {8, 12, 3003, 0, "电池组C", "127.0.0.5 -x"},
};

class AreaStatusDlgTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    // The bitmaps of the program folder, as the installation has them.
    QDir().mkpath(QString::fromStdString(folder_.File("Image")));
    const char* bin = std::getenv("WATTLORE_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    for (const char* colour : {"green", "yellow", "red"})
      for (int size : {16, 32})
        for (int phase : {1, 2}) {
          QString name = QString("%1%2_%3.bmp").arg(colour).arg(size).arg(phase);
          QFile::copy(QString(bin) + "/Image/" + name, QString::fromStdString(folder_.File("Image/" + name.toStdString())));
        }
    setenv("TZ", "UTC", 1);
    tzset();
  }

  void Fill(SchemaDatabase& db, const std::vector<Dev>& devices) {
    for (const Dev& d : devices) {
      char sql[512];
      std::snprintf(sql, sizeof sql,
                    "insert into t_ambrel (ab_id,ab_name,ab_code,ab_t_id,a_id,ab_ip,ab_savetime,ab_enable,ab_memo)"
                    " values (%d,'%s',%d,%d,%d,'%s',%d,%d,'%s')",
                    d.id, d.name, 100 + d.id, d.type, d.area, d.ip, d.id * 5, d.id == 4 ? 0 : 1,
                    d.id == 1 ? "一楼机房" : "");
      ASSERT_EQ(db.Execute(sql), "");
      tag_simdev_info info;
      info.ab_id = d.id;
      info.ab_name = d.name;
      info.ab_code = std::to_string(100 + d.id);
      info.a_id = d.area;
      info.ab_t_id = d.type;
      info.warn_level = d.level;
      info.ab_enable = 1;
      devices_.push_back(info);
    }
    areas_ = {{3000, "所有设备", 0, 100, ""}, {3001, "一楼机房", 3000, 100, ""}, {3002, "二楼办公室", 3000, 100, ""},
              {3003, "Battery room", 3000, 100, ""}};
  }

  void Connect(const wtest::TestDatabase& server, const SchemaDatabase& db) {
    ASSERT_EQ(cvx_.Connect(db.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()), 1);
  }

  std::unique_ptr<Page> Open(int id = 3000, int user = 1) {
    auto page = std::make_unique<Page>();
    page->now = [] { return std::time_t(1798365845); };  // 2026-12-27 10:04:05 UTC
    page->SetDB(&cvx_);
    page->SetInfo(3000, &areas_, &devices_, &points_);
    page->BlinkTimer()->stop();  // the tests tick themselves
    page->ShowDlgWindow(id, 5, user);
    return page;
  }

  static std::vector<int> Ids(const CAreaStatusDlg& page) {
    std::vector<int> ids;
    for (int r = 0; r < page.Model()->rowCount(); ++r)
      ids.push_back(page.Model()->item(r, 0)->data(Qt::UserRole).toInt() & 0xFFFF);
    return ids;
  }
  static std::vector<int> Pictures(const CAreaStatusDlg& page) {
    std::vector<int> p;
    for (int r = 0; r < page.Model()->rowCount(); ++r) p.push_back(page.PictureAt(r));
    return p;
  }
  static void Select(CAreaStatusDlg& page, int row) {
    page.CurrentView()->clearSelection();
    if (row >= 0)
      page.CurrentView()->selectionModel()->select(page.Model()->index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  CVxDB cvx_;
  AreaArray areas_;
  DeviceArray devices_;
  TreePointMap points_;
};

#define OPEN_FIXTURE()                                                          \
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, SchemaDatabase::kSchema);           \
  Fill(db, std::vector<Dev>(std::begin(kDevices), std::end(kDevices)));         \
  Connect(server, db)

TEST_F(AreaStatusDlgTest, RowsOrderPicturesAndHeader) {
  OPEN_FIXTURE();
  struct Case {
    int id;
    std::vector<int> ids, pictures;
    const char* title;
    const char* counts;
  } cases[] = {
      {3000, {1, 2, 3, 4, 8, 5}, {4, 2, 2, 0, 0, 1}, "All devices",
       "Stat:(8) devices in all;Single-phase UPS:(3);Three-phase UPS:(2);Battery:(3)"},
      {3001, {1, 2, 4}, {4, 2, 0}, "All devices-->一楼机房",
       "Stat:(4) devices in all;Single-phase UPS:(2);Three-phase UPS:(1);Battery:(1)"},
      {3002, {3, 5}, {2, 1}, "All devices-->二楼办公室",
       "Stat:(3) devices in all;Single-phase UPS:(1);Three-phase UPS:(1);Battery:(1)"},
      {3003, {8}, {0}, "All devices-->Battery room", "Stat:(1) devices in all;Battery:(1)"},
      {3009, {}, {}, "All devices", "Stat:(0) devices in all"},  // an area not in the array
      {12, {}, {}, "All devices", "Stat:(0) devices in all"},    // a device id lists nothing
  };
  auto page = Open();
  for (const Case& c : cases) {
    page->ShowDlgWindow(c.id, 5, 1);
    EXPECT_EQ(Ids(*page), c.ids) << c.id;
    EXPECT_EQ(Pictures(*page), c.pictures) << c.id;
    EXPECT_EQ(page->TitleText(), c.title) << c.id;
    EXPECT_EQ(page->CountText(), c.counts) << c.id;
    for (size_t r = 0; r < c.ids.size(); ++r) EXPECT_EQ(page->RowOf(c.ids[r]), int(r)) << c.id;
    EXPECT_EQ(page->RowOf(6), -1) << c.id;  // level 1: counted, not listed
    EXPECT_EQ(page->RowOf(7), -1) << c.id;  // level -1
  }
}

TEST_F(AreaStatusDlgTest, RowTextsAndItemData) {
  OPEN_FIXTURE();
  auto page = Open(3001);
  auto row = [&](int r) {
    std::vector<std::string> t;
    for (int c = 0; c < 7; ++c) t.push_back(page->Model()->item(r, c)->text().toStdString());
    return t;
  };
  EXPECT_EQ(row(0), (std::vector<std::string>{"一号UPS", "101", "UPS", "127.0.0.11", "5", "Y", "一楼机房"}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"新装UPS", "104", "UPS", "127.0.0.14", "20", "N", ""}));
  EXPECT_EQ(row(1)[2], "Three-phase UPS");
  EXPECT_EQ(page->Model()->item(1, 0)->data(Qt::UserRole).toUInt(), (10u << 16) | 2u);
  QStringList captions;
  for (int c = 0; c < 7; ++c) captions << page->Model()->horizontalHeaderItem(c)->text();
  EXPECT_EQ(captions, (QStringList{"Device name", "Code", "Type", "IP address", "Record data preserving time",
                                   "Dispark or not", "Memo"}));
}

TEST_F(AreaStatusDlgTest, LevelChangesRefillAtTheNextTick) {
  OPEN_FIXTURE();
  auto page = Open();
  ASSERT_EQ(Ids(*page), (std::vector<int>{1, 2, 3, 4, 8, 5}));
  struct Case {
    const char* name;
    int id, level;
    bool refill;
    std::vector<int> ids;
  } cases[] = {
      {"yellow 2 to 3 keeps the list", 3, 3, false, {1, 2, 3, 4, 8, 5}},
      {"not in the list", 77, 4, false, {1, 2, 3, 4, 8, 5}},
      {"yellow 2 to 4 moves to the top", 3, 4, true, {1, 3, 2, 4, 8, 5}},
      {"red 4 to green: array order within the group", 1, -2, true, {3, 2, 4, 8, 1, 5}},
      {"green to nothing received", 5, 0, true, {3, 2, 4, 5, 8, 1}},
  };
  for (const Case& c : cases) {
    for (auto& d : devices_)
      if (d.ab_id == c.id) d.warn_level = c.level;
    page->ClearRefilled();
    page->UpdateItem(c.id, c.level);
    EXPECT_EQ(page->IsDirty(), c.refill) << c.name;
    EXPECT_EQ(page->Refilled(), 0) << c.name;  // never inside the call
    page->OnTimer(CAreaStatusDlg::kBlinkTimer);
    EXPECT_EQ(page->Refilled(), c.refill ? 1 : 0) << c.name;
    EXPECT_EQ(Ids(*page), c.ids) << c.name;
    if (c.refill) page->OnTimer(CAreaStatusDlg::kBlinkTimer);  // back to the first phase
  }
  // A burst of changes refills once, at the tick.
  page->ClearRefilled();
  for (int level : {4, 2, 4, -2}) page->UpdateItem(3, level);
  EXPECT_EQ(page->Refilled(), 0);
  page->OnTimer(CAreaStatusDlg::kBlinkTimer);
  EXPECT_EQ(page->Refilled(), 1);
}

TEST_F(AreaStatusDlgTest, TickSwapsTheBlinkPictures) {
  OPEN_FIXTURE();
  auto page = Open();
  ASSERT_EQ(Pictures(*page), (std::vector<int>{4, 2, 2, 0, 0, 1}));
  page->OnTimer(CAreaStatusDlg::kBlinkTimer);
  EXPECT_EQ(Pictures(*page), (std::vector<int>{5, 3, 3, 0, 0, 1}));
  page->OnTimer(CAreaStatusDlg::kBlinkTimer);
  EXPECT_EQ(Pictures(*page), (std::vector<int>{4, 2, 2, 0, 0, 1}));
  page->OnTimer(99);  // another timer
  EXPECT_EQ(Pictures(*page), (std::vector<int>{4, 2, 2, 0, 0, 1}));
  // A yellow row still blinking reads as yellow: a change to 2 does not refill.
  page->OnTimer(CAreaStatusDlg::kBlinkTimer);
  page->UpdateItem(2, 2);
  EXPECT_FALSE(page->IsDirty());
  page->UpdateItem(1, 4);
  EXPECT_FALSE(page->IsDirty());
}

TEST_F(AreaStatusDlgTest, PicturesFromTheProgramFolderOrTheFallback) {
  OPEN_FIXTURE();
  ASSERT_TRUE(QFile::remove(QString::fromStdString(folder_.File("Image/red32_2.bmp"))));
  auto page = Open();
  QImage fallback = QPixmap(":/Wtx_DevMgn/bitmap179.png").scaled(32, 32).toImage();
  QImage red2 = page->Picture(5, true).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(red2.size(), QSize(32, 32));
  EXPECT_EQ(red2.pixel(16, 16) | 0xFF000000, fallback.convertToFormat(QImage::Format_ARGB32).pixel(16, 16) | 0xFF000000);
  for (int i = 1; i < 6; ++i)
    for (bool large : {true, false}) {
      QImage img = page->Picture(i, large).toImage().convertToFormat(QImage::Format_ARGB32);
      EXPECT_EQ(img.width(), large ? 32 : 16) << i;
      EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << i << " white corner masked";
      EXPECT_EQ(qAlpha(img.pixel(img.width() / 2, img.height() / 2)), 255) << i;
    }
  // The file's red differs from the fallback's grey.
  QImage red1 = page->Picture(4, true).toImage();
  EXPECT_GT(qRed(red1.pixel(16, 16)), qBlue(red1.pixel(16, 16)) + 60);
}

std::string Golden(const char* name, int picture, const std::string& alarms) {
  return "<table><tr><td><ilst idres=" + std::to_string(picture) +
         " cx=32 cy=32 mask speed=3></td><td> <center><h2>" + name +
         " information</h2></center><br><hr color=green><br><font color=blue size=11pt style=b>Time:10: 4: "
         "5</font><br>" +
         alarms + " </td></tr></table>";
}

TEST_F(AreaStatusDlgTest, AlarmTooltip) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, SchemaDatabase::kSchema);
  Fill(db, {{1, 1, 3001, 4, "一号UPS", "127.0.0.11"},
            {2999, 10, 3001, 3, "UPS<2999>", "127.0.0.12"},
            {3000, 1, 3001, 4, "Not a device", "127.0.0.13"},
            {5, 1, 3001, -2, "绿色UPS", "127.0.0.15"},
            {6, 1, 3001, 4, "无树节点", "127.0.0.16"}});
  Connect(server, db);
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += "告警" + std::to_string(i) + "; ";
  points_[1] = {1, 7, twelve, 4};
  points_[2999] = {2999, 8, "Input <b>lost</b> & more; Fan fault; ", 2};
  points_[3000] = {3000, 9, "x; ", 4};
  points_[5] = {5, 10, "old; ", -2};
  auto page = Open(3000);
  ASSERT_EQ(Ids(*page), (std::vector<int>{1, 3000, 6, 2999, 5}));
  page->resize(700, 400);
  page->OnCommand(CAreaStatusDlg::ID_DETAILS, 0);
  QTreeView* view = page->DetailView();
  auto tip = [&](int row) {
    QPoint where;
    return page->OnToolTipNotify(view, view->visualRect(page->Model()->index(row, 2)).center(), &where);
  };
  std::string lines = "<font color=red size=10pt>&nbsp;&nbsp;&nbsp;告警1;<br></font>";
  for (int i = 2; i <= 11; ++i) lines += "<font color=red size=10pt>&nbsp;&nbsp; 告警" + std::to_string(i) + ";<br></font>";
  lines += "<font color=black size=10pt>&nbsp;&nbsp;&nbsp;... and more<br></font>";
  EXPECT_EQ(tip(0), Golden("一号UPS", 189, lines));
  EXPECT_EQ(tip(3), Golden("UPS&lt;2999&gt;", 1115,
                           "<font color=red size=10pt>&nbsp;&nbsp;&nbsp;Input &lt;b&gt;lost&lt;/b&gt; &amp; more;<br></font>"
                           "<font color=red size=10pt>&nbsp;&nbsp; Fan fault;<br></font>"));
  EXPECT_EQ(tip(1), "") << "ids from 3000 on are no devices";
  EXPECT_EQ(tip(2), "") << "no tree point";
  EXPECT_EQ(tip(4), "") << "green row";
  QPoint where;
  EXPECT_EQ(page->OnToolTipNotify(view, QPoint(5, 390), &where), "") << "below the rows";
  EXPECT_EQ(page->OnToolTipNotify(page->IconView(), QPoint(5, 5), &where), "") << "a hidden view";

  // The tip itself, for reviewers.
  page->show();
  QApplication::processEvents();
  CPPToolTip* tooltip = page->ToolTip(1);
  ASSERT_NE(tooltip, nullptr);
  tooltip->OnHover(view->visualRect(page->Model()->index(0, 1)).center());
  tooltip->OnShowTimer();
  EXPECT_TRUE(tooltip->Html().contains("<img src=\":/Wtx_DevMgn/bitmap189.png\" width=32 height=32>"));
  EXPECT_TRUE(wtest::SaveScreenshot(*tooltip, "AreaStatusTooltip"));
  tooltip->Pop();
}

TEST_F(AreaStatusDlgTest, ClicksAndMenuCommandsReachTheMainWindow) {
  OPEN_FIXTURE();
  RecordingMainWindow main;
  auto page = Open(3001);
  const LPARAM ups = (1 << 16) | 1, three = (10 << 16) | 2;
  struct Case {
    const char* name;
    int row;  // -1: nothing selected
    std::function<void()> act;
    std::vector<Message> sent;
  } cases[] = {
      {"click on empty space", -1, [&] { page->OnClickList(); }, {{WM_FRAME_NOTIFY, 0xD0BB9, 0}}},
      {"click on a device", 0, [&] { page->OnClickList(); }, {{WM_FRAME_NOTIFY, 0xD0001, ups}}},
      {"click on a three-phase unit", 1, [&] { page->OnClickList(); }, {{WM_FRAME_NOTIFY, 0xD0002, three}}},
      {"double click", 1, [&] { page->OnDblclkList(); }, {{WM_COMMAND, 0x2FFFE, three}}},
      {"double click on nothing", -1, [&] { page->OnDblclkList(); }, {}},
      {"Open...", 0, [&] { page->OnCommand(CAreaStatusDlg::ID_OPEN, 0); }, {{WM_COMMAND, 0x2FFFE, ups}}},
      {"History Event", 1, [&] { page->OnCommand(CAreaStatusDlg::ID_HISTORY_EVENT, 0); }, {{WM_COMMAND, 0x2FFFB, three}}},
      {"History Record", 0, [&] { page->OnCommand(CAreaStatusDlg::ID_HISTORY_RECORD, 0); }, {{WM_COMMAND, 0x2FFFC, ups}}},
      {"Open... without a device", -1, [&] { page->OnCommand(CAreaStatusDlg::ID_OPEN, 0); }, {}},
      {"History Record without a device", -1, [&] { page->OnCommand(CAreaStatusDlg::ID_HISTORY_RECORD, 0); }, {}},
  };
  for (const Case& c : cases) {
    Select(*page, c.row);
    main.messages.clear();
    c.act();
    EXPECT_EQ(main.messages, c.sent) << c.name;
  }
  // A real click on the first row, and one below the rows.
  page->resize(600, 400);
  page->OnCommand(CAreaStatusDlg::ID_DETAILS, 0);
  page->show();
  QApplication::processEvents();
  QWidget* viewport = page->DetailView()->viewport();
  auto click = [&](QPoint at) {
    main.messages.clear();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &e);
    }
    wtest::SpinUntil([&] { return !main.messages.empty(); }, 5000);
    return main.messages;
  };
  EXPECT_EQ(click(page->DetailView()->visualRect(page->Model()->index(0, 1)).center()),
            (std::vector<Message>{{WM_FRAME_NOTIFY, 0xD0001, ups}}));
  EXPECT_EQ(click(QPoint(5, 300)), (std::vector<Message>{{WM_FRAME_NOTIFY, 0xD0BB9, 0}}));
  page->hide();

  // The same through the page's window handle, in the details view.
  page->OnCommand(CAreaStatusDlg::ID_DETAILS, 0);
  Select(*page, 2);
  main.messages.clear();
  SendMessage(page->Handle(), WM_COMMAND, CAreaStatusDlg::ID_OPEN, 0);
  EXPECT_EQ(main.messages, (std::vector<Message>{{WM_COMMAND, 0x2FFFE, (1 << 16) | 4}}));
}

TEST_F(AreaStatusDlgTest, AddressCommandsLaunchOnlyDottedAddresses) {
  OPEN_FIXTURE();
  wtest::WatchCapture watch;
  auto page = Open(3000);
  std::vector<std::vector<std::string>> launched;
  page->launch = [&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  };
  using V = std::vector<std::string>;
  struct Case {
    int id;  // device
    UINT command;
    std::vector<V> argv;
  } cases[] = {
      {1, CAreaStatusDlg::ID_TELNET, {V{"x-terminal-emulator", "-e", "telnet", "127.0.0.11"}}},
      {2, CAreaStatusDlg::ID_PING, {V{"x-terminal-emulator", "-e", "ping", "127.0.0.12"}}},
      {3, CAreaStatusDlg::ID_WEB, {V{"xdg-open", "http://127.0.0.13/"}}},
      {8, CAreaStatusDlg::ID_TELNET, {}},  // "127.0.0.5 -x"
      {8, CAreaStatusDlg::ID_WEB, {}},
  };
  for (const Case& c : cases) {
    Select(*page, page->RowOf(c.id));
    launched.clear();
    page->OnCommand(c.command, 0);
    EXPECT_EQ(launched, c.argv) << c.id << " " << c.command;
  }
  Select(*page, -1);
  page->OnCommand(CAreaStatusDlg::ID_PING, 0);
  EXPECT_TRUE(launched.empty());
}

TEST_F(AreaStatusDlgTest, ManagementNeedsAnOperator) {
  OPEN_FIXTURE();
  auto page = Open(3001, 0);
  auto enabled = [&](int sub, UINT id) {
    for (QAction* a : page->SubMenu(sub)->actions())
      if (a->data().toUInt() == id) return a->isEnabled();
    ADD_FAILURE() << "no item " << id;
    return false;
  };
  struct Case {
    int user;
    bool enabled;
    std::vector<std::pair<int, int>> operations;
  } cases[] = {{0, false, {}}, {2, true, {{3001, 1}, {2, 2}, {2, 3}}}, {0, false, {}}};
  for (const Case& c : cases) {
    page->ChaneUserID(c.user);
    EXPECT_EQ(enabled(0, CAreaStatusDlg::ID_ADD_DEVICE), c.enabled) << c.user;
    EXPECT_EQ(enabled(1, CAreaStatusDlg::ID_EDIT_DEVICE), c.enabled) << c.user;
    EXPECT_EQ(enabled(1, CAreaStatusDlg::ID_DELETE_DEVICE), c.enabled) << c.user;
    EXPECT_TRUE(enabled(1, CAreaStatusDlg::ID_OPEN)) << c.user;
    EXPECT_TRUE(enabled(0, CAreaStatusDlg::ID_DETAILS)) << c.user;
    page->operations.clear();
    Select(*page, 1);
    // A disabled item cannot be chosen, but a command message still arrives.
    SendMessage(page->Handle(), WM_COMMAND, CAreaStatusDlg::ID_ADD_DEVICE, 0);
    SendMessage(page->Handle(), WM_COMMAND, CAreaStatusDlg::ID_EDIT_DEVICE, 0);
    SendMessage(page->Handle(), WM_COMMAND, CAreaStatusDlg::ID_DELETE_DEVICE, 0);
    EXPECT_EQ(page->operations, c.operations) << c.user;
  }
  // ShowDlgWindow hands the page the current user.
  page->ShowDlgWindow(3001, 5, 3);
  EXPECT_EQ(page->UserID(), 3);
  EXPECT_TRUE(enabled(1, CAreaStatusDlg::ID_DELETE_DEVICE));
}

TEST_F(AreaStatusDlgTest, ContextMenuByTheSelection) {
  OPEN_FIXTURE();
  auto page = Open(3001);
  std::vector<QMenu*> shown;
  UINT choose = 0;
  page->runMenu = [&](QMenu& menu, QPoint) -> QAction* {
    shown.push_back(&menu);
    for (QAction* a : menu.actions())
      if (a->data().toUInt() == choose) return a;
    return nullptr;
  };
  choose = CAreaStatusDlg::ID_DETAILS;
  page->OnContextMenu(QPoint(10, 10));
  EXPECT_EQ(shown, std::vector<QMenu*>{page->SubMenu(0)});
  EXPECT_EQ(page->CurrentView(), page->DetailView());
  Select(*page, 0);
  shown.clear();
  choose = 0;
  page->OnContextMenu(QPoint(10, 10));
  EXPECT_EQ(shown, std::vector<QMenu*>{page->SubMenu(1)});
  QStringList items;
  for (QAction* a : page->SubMenu(1)->actions())
    if (!a->isSeparator()) items << a->text();
  EXPECT_EQ(items, (QStringList{"Open...", "Edit...", "Delete...", "Connecting to Testing network",
                                "Connecting to Telnet", "Connecting to Web browser", "History Event", "History Record"}));

  struct View {
    UINT id;
    bool details;
    QListView::ViewMode mode;
    int icon;
  } views[] = {{CAreaStatusDlg::ID_SMALL_ICONS, false, QListView::ListMode, 16},
               {CAreaStatusDlg::ID_LIST, false, QListView::ListMode, 16},
               {CAreaStatusDlg::ID_DETAILS, true, QListView::ListMode, 16},
               {CAreaStatusDlg::ID_LARGE_ICONS, false, QListView::IconMode, 32}};
  for (const View& v : views) {
    page->OnCommand(v.id, 0);
    EXPECT_EQ(page->CurrentView() == page->DetailView(), v.details) << v.id;
    if (!v.details) {
      EXPECT_EQ(page->IconView()->viewMode(), v.mode) << v.id;
      EXPECT_EQ(page->IconView()->iconSize().width(), v.icon) << v.id;
    }
    // The selection is the same in every view.
    EXPECT_EQ(page->CurrentView()->selectionModel()->selectedRows().size(), 1) << v.id;
  }
  EXPECT_EQ(page->IconView()->flow(), QListView::LeftToRight);
  page->OnCommand(CAreaStatusDlg::ID_LIST, 0);
  EXPECT_EQ(page->IconView()->flow(), QListView::TopToBottom);
}

TEST_F(AreaStatusDlgTest, SignalAlarmMapAndEngine) {
  OPEN_FIXTURE();
  ASSERT_EQ(db.Execute("delete from t_param where p_id between 36700 and 36800; delete from t_warncond;"
                       "insert into t_param (p_index,p_id,ab_t_id) values (90001,36736,1),(90002,36736,1),"
                       "(90003,36751,10),(90004,36735,1),(90005,36752,1),(90006,36737,12);"
                       "insert into t_warncond (wd_id,p_index) values (975,90001),(971,90002),(986,90003),(970,90004),"
                       "(987,90005)"),
            "");
  wtest::ChannelCapture capture("Wattlore2004_Client");
  auto page = Open();
  ASSERT_NE(page->Engine(), nullptr);
  // The largest definition wins; an input without a condition maps to 0.
  EXPECT_EQ(page->SignalWarnMap(), (std::unordered_map<int, int>{
                                       {(1 << 16) | 36736, 975}, {(10 << 16) | 36751, 986}, {(12 << 16) | 36737, 0}}));
  EXPECT_NE(page->ToolTip(0), nullptr);
  EXPECT_TRUE(page->DestroyWindow());
  EXPECT_EQ(page->Engine(), nullptr);
}

TEST_F(AreaStatusDlgTest, FailedQueryListsNothingButCounts) {
  OPEN_FIXTURE();
  ASSERT_EQ(db.Execute("drop table t_ambrel_type"), "");
  auto page = Open();
  EXPECT_EQ(page->Model()->rowCount(), 0);
  EXPECT_EQ(page->CountText(), "Stat:(8) devices in all;Single-phase UPS:(3);Three-phase UPS:(2);Battery:(3)");
  // One device left out of the table is skipped; the others stay.
  ASSERT_EQ(db.Execute("create table t_ambrel_type (ab_t_id int, ab_t_name varchar(100));"
                       "insert into t_ambrel_type values (1,'UPS');delete from t_ambrel where ab_id=2"),
            "");
  page->ShowDlgWindow(3001, 5, 1);
  EXPECT_EQ(Ids(*page), (std::vector<int>{1, 4}));
  EXPECT_EQ(page->Model()->item(0, 2)->text(), "UPS");
  // The single-row loader.
  EXPECT_FALSE(page->ShowDevInfo(2, 2));
  EXPECT_TRUE(page->ShowDevInfo(3, 2));
  EXPECT_EQ(page->RowOf(3), 2);
}

TEST_F(AreaStatusDlgTest, FactoryMakesAHiddenPage) {
  QWidget parent;
  std::unique_ptr<IAreaStatusPage> page(CreateAreaStatusPage(&parent));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Widget()->parentWidget(), &parent);
  EXPECT_NE(dynamic_cast<CAreaStatusDlg*>(page.get()), nullptr);
  // Without records the page lists nothing.
  page->SetInfo(3000, nullptr, nullptr, nullptr);
  page->ShowDlgWindow(3000, 0, 0);
  EXPECT_TRUE(page->Widget()->isHidden());
  EXPECT_EQ(dynamic_cast<CAreaStatusDlg*>(page.get())->Model()->rowCount(), 0);
}

TEST_F(AreaStatusDlgTest, Screenshots) {
  folder_.WriteFile("chinese.lng",
                    "|All devices||所有设备|\r\n|Stat:(%d) devices in all||共(%d)台设备|\r\n"
                    "|Single-phase UPS:(%d)||单相UPS:(%d)|\r\n|Three-phase UPS:(%d)||三相UPS:(%d)|\r\n"
                    "|Battery:(%d)||电池:(%d)|\r\n|Device name||设备名称|\r\n|Code||编号|\r\n|Type||类型|\r\n"
                    "|IP address||IP地址|\r\n|Record data preserving time||记录保存时间|\r\n"
                    "|Dispark or not||是否启用|\r\n|Memo||备注|\r\n");
  ASSERT_EQ(SetLocalLang("chinese"), 1);
  OPEN_FIXTURE();
  QWidget view;
  view.resize(760, 440);
  auto page = std::make_unique<Page>(&view);
  page->SetDB(&cvx_);
  page->SetInfo(3000, &areas_, &devices_, &points_);
  page->BlinkTimer()->stop();
  page->ShowDlgWindow(3001, 5, 1);
  view.show();
  QApplication::processEvents();
  EXPECT_EQ(page->CountText(), "共(4)台设备;单相UPS:(2);三相UPS:(1);电池:(1)");
  EXPECT_EQ(page->geometry(), QRect(0, 0, 760, 416));
  EXPECT_TRUE(wtest::SaveScreenshot(*page, "AreaStatusDlg"));
  page->ShowDlgWindow(3000, 5, 1);
  page->OnCommand(CAreaStatusDlg::ID_LIST, 0);
  QApplication::processEvents();
  EXPECT_TRUE(wtest::SaveScreenshot(*page, "AreaStatusDlgList"));
  page->OnCommand(CAreaStatusDlg::ID_DETAILS, 0);
  Select(*page, 1);
  QApplication::processEvents();
  EXPECT_TRUE(wtest::SaveScreenshot(*page, "AreaStatusDlgDetails"));
  SetLocalLang("");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  vxgui::InstallMessagePump();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The parameter list page on the suite's database: which parameters get rows, the
// value texts and icons by value type, signal and status texts, the single-phase
// differences, and, inside the container, the list's rebuild and its statements.
#include <QApplication>

#include "ListPageFixture.h"
#include "PlugCore/PlugMsgClient.h"
#include "UPSListDlg.h"
#include "UpsFixture.h"
#include "VxDB.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/WatchCapture.h"

namespace upstest {
namespace {

using plugcore::CGridRow;
using WtxUps::CUPSListDlg;
using WtxUps::CUpsParamList;

DWORD Key(int p, int kind = 6) { return (static_cast<DWORD>(kind) << 16) | static_cast<DWORD>(p); }

// A parameter's value cell and icon.
std::string Cell(CUpsParamList& list, DWORD key) {
  CGridRow* r = list.RowOf(key);
  if (!r) return "no row";
  return list.GetRowData(r)->m_subTexts.at(0) + " #" + std::to_string(list.GetRowData(r)->m_nImage);
}

class ListPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = wtest::FindTestDatabase();
    if (!server_) return;
    db_ = std::make_unique<wtest::SchemaDatabase>(*server_);
    ASSERT_EQ(db_->Error(), "");
    ASSERT_EQ(db_->Execute(kListSql), "");
    ASSERT_TRUE(vx_.Connect(db_->Name().c_str(), server_->Server().c_str(), server_->user.c_str(),
                            server_->password.c_str()));
    PresentAll(presence_);
  }
  // A page of the variant, its list made, rows built for the adapter.
  std::unique_ptr<CUPSListDlg> Page(Variant v, int dev, CVxDB* db = nullptr, bool build = true) {
    WtxUps::PageContext ctx{v, v == Variant::ThreePhase ? 10 : 1, db ? db : &vx_, nullptr, nullptr};
    auto page = std::make_unique<CUPSListDlg>(nullptr, ctx);
    page->resize(800, 560);
    page->SetType(ctx.nTypeID);
    if (!build) return page;
    if (v == Variant::ThreePhase) {
      page->SetValuePtrs(&counts_[0], &counts_[1], &counts_[2], presence_.data());
      page->SetDevice(dev, nullptr);
    } else {
      page->SetDevice(dev, presence_.data());
    }
    return page;
  }
  // The parameter rows: "group:text" in list order of the tree.
  static std::vector<std::string> Params(CUpsParamList& list) {
    std::vector<std::string> out;
    CGridRow* root = list.GetRowAt(0);
    if (!root) return out;
    for (const auto& g : root->m_children)
      for (const auto& p : g->m_children) out.push_back(g->m_pData->m_strText + ":" + p->m_pData->m_strText);
    return out;
  }

  std::optional<wtest::TestDatabase> server_;
  std::unique_ptr<wtest::SchemaDatabase> db_;
  CVxDB vx_;
  std::array<DWORD, plugcore::kPresenceWords> presence_{};
  std::array<int, 3> counts_{3, 3, 3};
  wtest::AnsweringPrompt prompt_;
};

#define NEED_DB() NEED_TEST_DB(server_)

bool Has(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& r : rows)
    if (r.substr(r.find(':') + 1) == text) return true;
  return false;
}

TEST_F(ListPageTest, PhaseCountsDropTheBlocksBeyondThem) {
  NEED_DB();
  struct Case {
    int x, y, z;
    std::string shown;  // which of the block parameters have rows
  };
  const std::vector<std::pair<int, std::string>> blocks = {
      {34, "A相输入电压"}, {38, "B相输入电压"}, {42, "C相输入电压"}, {45, "输入中线电流"},
      {49, "A相输出电压"}, {53, "B相输出电压"}, {57, "C相输出电压"}, {60, "输出中线电流"},
      {63, "A相旁路电压"}, {66, "B相旁路电压"}, {69, "C相旁路电压"}, {71, "旁路频率"}};
  for (Case c : {Case{0, 3, 3, "---- 4444 6666"}, Case{1, 3, 3, "3--- 4444 6666"}, Case{2, 3, 3, "33-- 4444 6666"},
                 Case{3, 3, 3, "3333 4444 6666"}, Case{3, 0, 3, "3333 ---- 6666"}, Case{3, 1, 3, "3333 4--- 6666"},
                 Case{3, 2, 3, "3333 44-- 6666"}, Case{3, 3, 0, "3333 4444 ----"}, Case{3, 3, 1, "3333 4444 6---"},
                 Case{3, 3, 2, "3333 4444 66--"}, Case{2, 1, 1, "33-- 4--- 6---"}}) {
    counts_ = {c.x, c.y, c.z};
    auto page = Page(Variant::ThreePhase, 2);
    std::string shown;
    for (size_t i = 0; i < blocks.size(); ++i) {
      if (i && i % 4 == 0) shown += " ";
      const bool row = page->List()->RowOf(Key(blocks[i].first)) != nullptr;
      EXPECT_EQ(row, Has(Params(*page->List()), blocks[i].second));
      shown += row ? (i < 4 ? "3" : i < 8 ? "4" : "6") : "-";
    }
    EXPECT_EQ(shown, c.shown) << c.x << c.y << c.z;
  }
}

TEST_F(ListPageTest, RowsByGroupPresenceAndSignalTable) {
  NEED_DB();
  SetPresent(presence_, 300);
  struct Case {
    const char* name;
    int dev;
    bool present34;
    std::vector<std::string> signalRows, absent;
  };
  for (Case c : {Case{"signals of the adapter", 2, true, {"信号输入:市电检测"}, {"输入1", "输入2", "旁路电压", "公共参数"}},
                 Case{"no signal rows: own names", 5, true, {"信号输入:输入1", "信号输入:输入2"}, {"市电检测"}},
                 Case{"a parameter not present", 2, false, {"信号输入:市电检测"}, {"A相输入电压"}}}) {
    SetPresent(presence_, 34, c.present34);
    auto page = Page(Variant::ThreePhase, c.dev);
    const std::vector<std::string> rows = Params(*page->List());
    std::vector<std::string> signal;
    for (const std::string& r : rows)
      if (r.rfind("信号输入:", 0) == 0) signal.push_back(r);
    EXPECT_EQ(signal, c.signalRows) << c.name;
    for (const std::string& a : c.absent) EXPECT_FALSE(Has(rows, a)) << c.name << " " << a;
    EXPECT_TRUE(Has(rows, "输入频率")) << c.name;
  }
  // The groups come in ls_id order, closed; a group without parameters has no button.
  auto page = Page(Variant::ThreePhase, 2);
  CUpsParamList& list = *page->List();
  ASSERT_EQ(list.GetItemCount(), 5);
  std::vector<std::string> shown;
  for (int i = 0; i < 5; ++i) shown.push_back(list.GetItemText(i, 0) + "#" + std::to_string(list.GetRowImage(list.GetRowAt(i))));
  EXPECT_EQ(shown, (std::vector<std::string>{"Show Sort#4", "输入输出#1", "运行状态#1", "信号输入#1", "空组#2"}));
  EXPECT_FALSE(list.HasChildren(list.GetRowAt(4)));
  EXPECT_EQ(list.GetItemText(1, 1), "");
  list.Expand(list.GetRowAt(1), 1);
  EXPECT_EQ(list.GetRowImage(list.GetRowAt(1)), 0);
  EXPECT_EQ(list.GetItemText(2, 0), "输入频率") << "parameters in ParaId order";
  EXPECT_EQ(list.GetItemText(2, 1), "?");
}

TEST_F(ListPageTest, ValueTextsAndIconsByType) {
  NEED_DB();
  auto page = Page(Variant::ThreePhase, 2);
  CUpsParamList& list = *page->List();
  struct Case {
    const char* name;
    CVxkData value;
    int p;
    std::string cell;
  };
  const UINT dev = 2;
  const std::vector<Case> cases = {
      {"short x factor, no text", CVxkData(static_cast<short>(501), Id(dev, 6, 5)), 5, "50.10 #2"},
      {"int", CVxkData(7, Id(dev, 6, 22)), 22, "7.00 #2"},
      {"UINT", CVxkData(9u, Id(dev, 6, 23)), 23, "9.00 #2"},
      {"long of 21..25: status text", CVxkData(1L, Id(dev, 6, 21)), 21, "电池放电 #3"},
      {"long of 21..25: normal status", CVxkData(0L, Id(dev, 6, 21)), 21, "电池正常 #2"},
      {"long of a phase count", CVxkData(3L, Id(dev, 6, 33)), 33, "3 #2"},
      {"long of another p", CVxkData(12345L, Id(dev, 6, 100)), 100, "123.45 #2"},
      {"float: first matching row in database order", CVxkData(90.0f, Id(dev, 6, 6)), 6, "负载正常 #2"},
      {"float below every threshold", CVxkData(-5.0f, Id(dev, 6, 6)), 6, "-5.00 #2"},
      {"string", CVxkData("UPS-3C30", Id(dev, 6, 7)), 7, "UPS-3C30 #2"},
      {"char", CVxkData('B', Id(dev, 6, 8)), 8, "B #2"},
      {"WORD: logged, nothing changes", CVxkData(static_cast<unsigned short>(4), Id(dev, 6, 9)), 9, "? #2"},
      {"signal 1", CVxkData(static_cast<short>(1), Id(dev, 6, 200)), 200, "市电中断 #3"},
      {"signal 0", CVxkData(static_cast<short>(0), Id(dev, 6, 200)), 200, "市电正常 #2"},
  };
  for (const Case& c : cases) {
    wtest::WatchCapture watch;
    page->OnDeviceData(c.p, c.value);
    EXPECT_EQ(Cell(list, Key(c.p)), c.cell) << c.name;
    EXPECT_EQ(watch.Contains("没有找到正确的数据类型匹配! 参数ID：9"), c.p == 9) << c.name;
  }
  // A rating of a parameter with a measurement row finds none; so does an absent one.
  wtest::WatchCapture watch;
  page->OnDeviceData(21, CVxkData(2200L, Id(dev, 5, 21)));
  EXPECT_TRUE(watch.Contains("not find  " + std::to_string(Key(21, 5))));
  EXPECT_EQ(Cell(list, Key(21)), "电池正常 #2");
  watch.Clear();
  page->OnDeviceData(101, CVxkData(2200L, Id(dev, 6, 101)));
  EXPECT_FALSE(watch.Contains("not find")) << "an absent parameter's value is dropped first";
}

TEST_F(ListPageTest, StatusRowsMatchAsThePerValueStatement) {
  NEED_DB();
  auto page = Page(Variant::ThreePhase, 2);
  for (float v : {-1.0f, 0.0f, 49.9f, 50.0f, 79.0f, 80.0f, 100.0f}) {
    // The rows of one ParaId as a statement per value gives them, first match wins.
    ASSERT_TRUE(vx_.Open("select s_name,s_mask,s_value1,s_level from t_status where ab_t_id = 10 and p_id = 6 "
                         "order by p_id"));
    std::string expected = "none";
    for (bool ok = vx_.MoveFirst(); ok && !vx_.IsEof(); ok = vx_.MoveNext()) {
      const int mask = vx_.GetIntValue("s_mask");
      const float v1 = vx_.GetFloatValue("s_value1");
      if ((mask == 2 && v >= v1) || (mask == 5 && v == v1)) {
        expected = vx_.GetStringValue("s_name");
        break;
      }
    }
    std::string text = "none";
    int level = 1;
    page->List()->SelectDB(6, v, text, level);
    EXPECT_EQ(text, expected) << v;
  }
  std::string text;
  int level = 1;
  EXPECT_FALSE(page->List()->SelectDB(21, 2, text, level)) << "mask 3 never matches";
}

TEST_F(ListPageTest, SinglePhaseDifferences) {
  NEED_DB();
  counts_ = {0, 0, 0};  // the single-phase list has no phase filter
  auto single = Page(Variant::SinglePhase, 1);
  CUpsParamList& list = *single->List();
  EXPECT_EQ(Params(list), (std::vector<std::string>{"输入输出:输入电压", "输入输出:电池电压", "运行状态:UPS状态"}));
  struct Case {
    const char* name;
    CVxkData value;
    int p;
    std::string single, three;
  };
  auto three = Page(Variant::ThreePhase, 2);
  const std::vector<Case> cases = {
      {"short rounded after scaling", CVxkData(static_cast<short>(2205), Id(1, 6, 1)), 1, "221.00 #2", ""},
      {"short below the half", CVxkData(static_cast<short>(2204), Id(1, 6, 1)), 1, "220.00 #2", ""},
      {"long goes to the texts", CVxkData(2L, Id(1, 6, 3)), 3, "旁路供电 #3", ""},
      {"three-phase short keeps decimals", CVxkData(static_cast<short>(2204), Id(2, 6, 5)), 5, "", "220.40 #2"},
  };
  for (const Case& c : cases) {
    if (!c.single.empty()) {
      single->OnDeviceData(c.p, c.value);
      EXPECT_EQ(Cell(list, Key(c.p)), c.single) << c.name;
    } else {
      three->OnDeviceData(c.p, c.value);
      EXPECT_EQ(Cell(*three->List(), Key(c.p)), c.three) << c.name;
    }
  }
  // Presence is tested when the rows are built only: a value after the bit went is shown.
  SetPresent(presence_, 1, false);
  SetPresent(presence_, 5, false);
  single->OnDeviceData(1, CVxkData(static_cast<short>(1000), Id(1, 6, 1)));
  three->OnDeviceData(5, CVxkData(static_cast<short>(1000), Id(2, 6, 5)));
  EXPECT_EQ(Cell(list, Key(1)), "100.00 #2");
  EXPECT_EQ(Cell(*three->List(), Key(5)), "220.40 #2");
}

TEST_F(ListPageTest, WithoutDatabaseTheListStaysEmpty) {
  NEED_DB();
  wtest::WatchCapture watch;
  WtxUps::PageContext ctx{Variant::ThreePhase, 10, nullptr, nullptr, nullptr};
  CUPSListDlg page(nullptr, ctx);
  page.SetType(10);
  page.SetValuePtrs(&counts_[0], &counts_[1], &counts_[2], presence_.data());
  page.SetDevice(2, nullptr);
  ASSERT_TRUE(page.List());
  EXPECT_EQ(page.List()->GetItemCount(), 0);
  EXPECT_TRUE(watch.Reported());
  EXPECT_TRUE(watch.Contains("m_pDB"));
}

TEST_F(ListPageTest, Screenshots) {
  NEED_DB();
  for (Variant v : {Variant::ThreePhase, Variant::SinglePhase}) {
    auto page = Page(v, v == Variant::ThreePhase ? 2 : 1);
    CUpsParamList& list = *page->List();
    const int dev = v == Variant::ThreePhase ? 2 : 1;
    list.Expand(list.GetRowAt(1), 1);
    if (v == Variant::ThreePhase) {
      for (auto [p, raw] : {std::pair{34, 2204L}, {38, 2198L}, {42, 2210L}, {45, 31L}, {100, 4250L}, {33, 3L}})
        page->OnDeviceData(p, CVxkData(raw, Id(dev, 6, p)));
      page->OnDeviceData(5, CVxkData(static_cast<short>(500), Id(dev, 6, 5)));
      page->OnDeviceData(21, CVxkData(1L, Id(dev, 6, 21)));
      page->OnDeviceData(6, CVxkData(62.0f, Id(dev, 6, 6)));
      page->OnDeviceData(200, CVxkData(static_cast<short>(1), Id(dev, 6, 200)));
      list.Expand(list.GetRowAt(list.GetItemCount() - 3), list.GetItemCount() - 3);
      list.Expand(list.GetRowAt(list.GetItemCount() - 2), list.GetItemCount() - 2);
    } else {
      page->OnDeviceData(1, CVxkData(static_cast<short>(2205), Id(dev, 6, 1)));
      page->OnDeviceData(42, CVxkData(static_cast<short>(2724), Id(dev, 6, 42)));
      page->OnDeviceData(3, CVxkData(2L, Id(dev, 6, 3)));
      list.Expand(list.GetRowAt(list.GetItemCount() - 1), list.GetItemCount() - 1);
    }
    page->show();
    QApplication::processEvents();
    EXPECT_TRUE(wtest::SaveScreenshot(*page, v == Variant::ThreePhase ? "UPSListDlg_three" : "UPSListDlg_single"));
  }
}


// The real pages inside the container, on the suite's channel.
class ListInContainerTest : public UpsTest {
 protected:
  bool Make() {
    auto server = wtest::FindTestDatabase();
    if (!server) return false;
    db_ = std::make_unique<wtest::SchemaDatabase>(*server);
    if (!db_->Error().empty() || !db_->Execute(kListSql).empty()) return false;
    if (!Prepare(*server, db_->Name(), 0)) return false;
    WtxUps::PlugDlgEnv env;
    env.tick = [this] { return now; };
    env.startSettle = [this](int ms) { settles.push_back(ms); };
    env.pages = WtxUps::DefaultPageMakers();
    auto list = env.pages.list;
    env.pages.list = [this, list](QWidget* p, const WtxUps::PageContext& c) {
      vx_ = c.db;
      WtxUps::CListPageBase* page = list(p, c);
      page_ = dynamic_cast<CUPSListDlg*>(page);
      return page;
    };
    parent_.resize(900, 624);
    dlg_ = new WtxUps::CPlugDlg(&parent_, Variant::ThreePhase, env);
    dlg_->resize(900, 600);
    return dlg_->Init(&parent_, 10) && page_ && vx_;
  }
  void TearDown() override {
    delete dlg_;
    dlg_ = nullptr;
    UpsTest::TearDown();
  }
  // Presence words with every dictionary parameter, the phase counts and values.
  // `words`: how many presence words (a channel message holds the first few only).
  static CVxkDataGroup DeviceValues(int dev, int words = plugcore::kPresenceWords, UINT others = 250) {
    std::array<DWORD, plugcore::kPresenceWords> bits{};
    PresentAll(bits);
    CVxkDataGroup g;
    for (int w = 0; w < words; ++w)
      g.Add(static_cast<long>(bits[static_cast<size_t>(w)]), Id(dev, 6, static_cast<UINT>(plugcore::kPresenceFirst + w)));
    for (UINT p : {33u, 48u, 62u}) g.Add(3L, Id(dev, 6, p));
    g.Add(2204L, Id(dev, 6, 34));
    for (UINT p = 400; p < 400 + others; ++p) g.Add(static_cast<long>(p), Id(dev, 6, p));  // not in the dictionary
    return g;
  }
  std::unique_ptr<wtest::SchemaDatabase> db_;
  QWidget parent_;
  WtxUps::CPlugDlg* dlg_ = nullptr;
  CUPSListDlg* page_ = nullptr;
  CVxDB* vx_ = nullptr;
};

TEST_F(ListInContainerTest, SwitchToTheListWithAFullCacheQueriesNothing) {
  if (!wtest::FindTestDatabase()) GTEST_SKIP() << "no test database";
  ASSERT_TRUE(Make());
  CVxkDataGroup values = DeviceValues(2);
  ASSERT_GE(values.GetSize(), 2300);
  dlg_->SetData(values);
  dlg_->Show(0, 2, 1, 5);
  const int before = vx_->GetStatementCounts().open;
  dlg_->SwitchView(3);
  EXPECT_EQ(vx_->GetStatementCounts().open, before);
  EXPECT_EQ(Cell(*page_->List(), Key(34)), "220.40 #2");
}

TEST_F(ListInContainerTest, ADeviceShownBeforeItsPresenceWordsGetsItsRowsWhenTheyCome) {
  if (!wtest::FindTestDatabase()) GTEST_SKIP() << "no test database";
  ASSERT_TRUE(Make());
  dlg_->Show(0, 2, 3, 5);
  CUpsParamList& list = *page_->List();
  EXPECT_EQ(list.RowOf(Key(34)), nullptr);
  EXPECT_EQ(list.GetItemCount(), 5) << "the groups only";
  ASSERT_EQ(service->SendMsg(DeviceValues(2, 32, 0), 0), 1);
  ASSERT_TRUE(wtest::SpinUntil([&] { return dlg_->Presence()[0] != 0; }));
  ASSERT_EQ(settles, (std::vector<int>{1000}));
  dlg_->OnSettle();
  EXPECT_EQ(Cell(list, Key(34)), "220.40 #2") << "rows rebuilt and fed from the cache";
  // A later value changes no presence word: the list keeps its rows as the user opened them.
  list.Expand(list.GetRowAt(1), 1);
  const int open = list.GetItemCount();
  CVxkDataGroup later;
  later.Add(2210L, Id(2, 6, 34));
  ASSERT_EQ(service->SendMsg(later, 0), 1);
  ASSERT_TRUE(wtest::SpinUntil([&] { return Cell(list, Key(34)) == "221.00 #2"; }));
  dlg_->OnSettle();
  EXPECT_EQ(list.GetItemCount(), open);
}

}  // namespace
}  // namespace upstest

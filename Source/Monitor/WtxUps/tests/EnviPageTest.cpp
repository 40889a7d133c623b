// The environment page on the suite's database: the board list's order, state texts
// and colours, the measurements that are present, and the plug-in's type constant.
#include <QApplication>

#include "DevEnviDlg.h"
#include "ListPageFixture.h"
#include "UpsFixture.h"
#include "VxDB.h"
#include "VxSettings/CommonUtil.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/WatchCapture.h"

namespace upstest {
namespace {

using WtxUps::CDevEnviDlg;

const char* kEnviSql =
    "INSERT INTO t_devenvistatus (ab_id, ab_t_id, p_id, s_use, s_name, s_warn, s_cancelwarn) VALUES "
    "(2, 10, 36738, 1, '烟雾报警', '有烟雾', '无烟雾'), (2, 10, 36736, 1, '门禁', '门已打开', '门已关闭'),"
    "(2, 10, 36740, 0, '不用', '', ''), (2, 10, 36760, 1, '范围外', '', ''), (2, 1, 36737, 1, '单相门禁', '开', '关'),"
    "(3, 10, 36739, 1, '别的设备', '', '');"
    "INSERT INTO t_devenviparam (ab_id, ab_t_id, p_id, p_fielddesc, p_unit, p_use) VALUES "
    "(2, 10, 3970, '机房温度', '℃', 1), (2, 10, 3969, '机房湿度', '%RH', 1), (2, 10, 3971, '不用', '', 0),"
    "(2, 10, 36770, '空调告警', '', 1);"
    "INSERT INTO t_param (p_index, p_id, p_cmdup, ab_t_id, ls_type, p_fielddesc, p_unit, p_adjustk) VALUES "
    "(301, 114, 6, 10, 3, '环境湿度', '%', 1), (302, 113, 6, 10, 3, '环境温度', '℃', 1),"
    "(303, 115, 6, 10, 3, '烟感', '', 1), (304, 113, 6, 1, 3, '温度', '℃', 1)";

class EnviPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = wtest::FindTestDatabase();
    if (!server) return;
    db_ = std::make_unique<wtest::SchemaDatabase>(*server);
    ASSERT_EQ(db_->Error(), "");
    ASSERT_EQ(db_->Execute(kEnviSql), "");
    ASSERT_TRUE(vx_.Connect(db_->Name().c_str(), server->Server().c_str(), server->user.c_str(),
                            server->password.c_str()));
    for (int p : {113, 114, 3969, 3970, 36736, 36737, 36738, 36767, 36770}) SetPresent(presence_, p);
    ready_ = true;
  }
  std::unique_ptr<CDevEnviDlg> Page(Variant v, int dev, CVxDB* db) {
    WtxUps::PageContext ctx{v, v == Variant::ThreePhase ? 10 : 1, db, nullptr, nullptr};
    auto page = std::make_unique<CDevEnviDlg>(nullptr, ctx);
    page->resize(900, 560);
    page->SetDevice(dev, presence_.data());
    return page;
  }
  static std::vector<std::string> Board(CDevEnviDlg& page, int col) {
    std::vector<std::string> out;
    for (int i = 0; i < page.BoardList()->GetItemCount(); ++i) out.push_back(page.BoardList()->GetItemText(i, col));
    return out;
  }
  static std::vector<std::string> Envi(CDevEnviDlg& page, int col) {
    std::vector<std::string> out;
    for (int i = 0; i < page.EnviList()->topLevelItemCount(); ++i)
      out.push_back(page.EnviList()->topLevelItem(i)->text(col).toStdString());
    return out;
  }
  std::unique_ptr<wtest::SchemaDatabase> db_;
  CVxDB vx_;
  std::array<DWORD, plugcore::kPresenceWords> presence_{};
  bool ready_ = false;
};

#define NEED_DB() NEED_TEST_DB(ready_)

TEST_F(EnviPageTest, BoardRowsComeConnectionAnalogueThenAlarms) {
  NEED_DB();
  auto page = Page(Variant::ThreePhase, 2, &vx_);
  EXPECT_EQ(Board(*page, 0), (std::vector<std::string>{" 环境设备连接状态", " 机房湿度", " 机房温度", " 空调告警",
                                                       " 门禁", " 烟雾报警"}));
  EXPECT_EQ(Board(*page, 2), (std::vector<std::string>{"", " %RH", " ℃", " ", "", ""}));
  EXPECT_EQ(Envi(*page, 0), (std::vector<std::string>{"环境湿度", "环境温度"})) << "p_index order, 115 absent";
  EXPECT_EQ(Envi(*page, 2), (std::vector<std::string>{"%", "℃"}));
  // A second device replaces every row.
  page->SetDevice(3, presence_.data());
  EXPECT_EQ(Board(*page, 0), (std::vector<std::string>{" 环境设备连接状态", " 别的设备"}));
  EXPECT_EQ(Envi(*page, 0), (std::vector<std::string>{"环境湿度", "环境温度"}));
}

TEST_F(EnviPageTest, ValuesTextsAndColours) {
  NEED_DB();
  auto page = Page(Variant::ThreePhase, 2, &vx_);
  CColumnSortList& board = *page->BoardList();
  const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255);
  struct Case {
    const char* name;
    CVxkData value;
    int row;
    std::string text;
    COLORREF back;
  };
  const std::vector<Case> cases = {
      {"state texts, 1", CVxkData(static_cast<short>(1), Id(2, 6, 36736)), 4, "门已打开", red},
      {"state texts, 0", CVxkData(static_cast<short>(0), Id(2, 6, 36736)), 4, "门已关闭", white},
      {"state texts, 2", CVxkData(static_cast<short>(2), Id(2, 6, 36736)), 4, "门已关闭", white},
      {"no state texts, 1", CVxkData(static_cast<short>(1), Id(2, 6, 36770)), 3, " 告警", red},
      {"no state texts, 0", CVxkData(static_cast<short>(0), Id(2, 6, 36770)), 3, " 正常", white},
      {"no state texts, 2", CVxkData(static_cast<short>(2), Id(2, 6, 36770)), 3, " 正常", white},
      {"offline", CVxkData(static_cast<short>(1), Id(2, 6, 36767)), 0, " 离线", red},
      {"online", CVxkData(static_cast<short>(0), Id(2, 6, 36767)), 0, " 连线", white},
      {"analogue in hundredths", CVxkData(1250L, Id(2, 6, 3969)), 1, " 12.5", white},
  };
  for (const Case& c : cases) {
    page->OnDeviceData(static_cast<int>(VxDataCode(c.value.GetID())), c.value);
    EXPECT_EQ(board.GetItemText(c.row, 1), c.text) << c.name;
    for (int col = 0; col < 3; ++col) {
      if (c.row == 1) break;  // the analogue row keeps its colours
      EXPECT_EQ(board.CellBackColor(c.row, col), c.back) << c.name << " col " << col;
      EXPECT_EQ(board.CellTextColor(c.row, col), RGB(0, 0, 0)) << c.name << " col " << col;
    }
  }
  page->OnDeviceData(113, CVxkData(2350L, Id(2, 6, 113)));
  EXPECT_EQ(Envi(*page, 1), (std::vector<std::string>{"", "23.5"}));
  // What changes nothing: another kind, an absent parameter, a code without a row.
  const std::vector<std::string> before = Board(*page, 1);
  for (const CVxkData& v : {CVxkData(static_cast<short>(1), Id(2, 5, 36738)), CVxkData(900L, Id(2, 6, 115)),
                            CVxkData(static_cast<short>(1), Id(2, 6, 36740)), CVxkData(7L, Id(2, 6, 3975))})
    page->OnDeviceData(static_cast<int>(VxDataCode(v.GetID())), v);
  EXPECT_EQ(Board(*page, 1), before);
  EXPECT_EQ(Envi(*page, 1), (std::vector<std::string>{"", "23.5"}));
}

TEST_F(EnviPageTest, TablesAreReadUnderThePlugInsTypeConstant) {
  NEED_DB();
  // The single-phase plug-in showing adapter 2 (a three-phase unit) reads type 1's rows.
  auto page = Page(Variant::SinglePhase, 2, &vx_);
  EXPECT_EQ(page->TypeConstant(), 1);
  EXPECT_EQ(Board(*page, 0), (std::vector<std::string>{" 环境设备连接状态", " 单相门禁"}));
  EXPECT_EQ(Envi(*page, 0), (std::vector<std::string>{"温度"}));
}

TEST_F(EnviPageTest, WithoutDatabaseOnlyTheConnectionRow) {
  NEED_DB();
  wtest::WatchCapture watch;
  auto page = Page(Variant::ThreePhase, 2, nullptr);
  EXPECT_EQ(Board(*page, 0), (std::vector<std::string>{" 环境设备连接状态"}));
  EXPECT_EQ(page->EnviList()->topLevelItemCount(), 0);
  EXPECT_TRUE(watch.Reported());
}

TEST_F(EnviPageTest, Screenshot) {
  NEED_DB();
  auto page = Page(Variant::ThreePhase, 2, &vx_);
  for (const CVxkData& v :
       {CVxkData(static_cast<short>(0), Id(2, 6, 36767)), CVxkData(4520L, Id(2, 6, 3969)),
        CVxkData(2380L, Id(2, 6, 3970)), CVxkData(static_cast<short>(1), Id(2, 6, 36770)),
        CVxkData(static_cast<short>(1), Id(2, 6, 36736)), CVxkData(static_cast<short>(0), Id(2, 6, 36738)),
        CVxkData(5630L, Id(2, 6, 114)), CVxkData(2410L, Id(2, 6, 113))})
    page->OnDeviceData(static_cast<int>(VxDataCode(v.GetID())), v);
  page->show();
  QApplication::processEvents();
  EXPECT_TRUE(wtest::SaveScreenshot(*page, "DevEnviDlg"));
}

}  // namespace
}  // namespace upstest

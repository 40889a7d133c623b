// The signal list on the suite's database: the sections and parameters of a group,
// the values it shows and the factors it takes from present parameters only.
#include <gtest/gtest.h>

#include <QApplication>
#include <array>

#include "DevListDlg.h"
#include "VxDB.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"

namespace WtxBattery {
namespace {

constexpr int kType = 77;

class SignalListTest : public wtest::ProgramFolderTest {
 protected:
  void Present(int p) {
    const int k = p >= 1 && p < 32768 ? p - 1 : p;
    words[k / 32] |= 1u << (k % 32);
  }
  static UINT Key(int p) { return (6u << 16) | static_cast<UINT>(p); }
  std::array<DWORD, plugcore::kPresenceWords> words{};
};

TEST_F(SignalListTest, GroupSectionsParametersAndValues) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  std::string sql =
      "insert into t_listshowtype (ab_t_id,ls_id,ls_name,ls_type) values (77,1,'组参数',1),(77,2,'单体 16',26),"
      "(77,3,'单体 17',27),(77,4,'单体 32',42),(77,5,'单体 33',43),(78,6,'其他',27);"
      "insert into t_param (p_id,ab_t_id,p_cmdup,p_adjustk,p_index,p_fielddesc,p_unit,p_memo,ls_type,p_listshow) "
      "values (4,77,6,1,1,'第1组电池数','节','',1,1),";
  for (int p = 11; p <= 17; ++p)
    sql += "(" + std::to_string(p) + ",77,6,1," + std::to_string(p) + ",'第2组参数" + std::to_string(p) + "','','',1,1),";
  sql += "(257,77,6,0.1,20,'单体17电压','V','',27,1),(33030,77,6,0.5,21,'单体17电流方向','','',27,1),"
         "(33028,77,6,0.5,22,'单体17落后','','',27,1),(258,-1,6,0.1,23,'单体17电流','A','',27,1),"
         "(259,77,6,1,24,'不显示','','',27,0)";
  ASSERT_EQ(db.Execute(sql), "");
  CVxDB conn;
  ASSERT_EQ(conn.Connect(db.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()), 1);

  QWidget host;
  host.resize(780, 540);
  CDevListDlg page(&host, &conn);
  page.setGeometry(host.rect());
  ASSERT_TRUE(page.CreateListDialog(kType));
  CUPSListCtrl* list = page.List();
  for (int p : {257, 33030, 33028, 258}) Present(p);
  page.SetParamBits(words.data());
  page.ShowGroup(2, 17, 33);
  std::vector<std::string> shown;
  for (int i = 0; i < list->GetItemCount(); ++i) shown.push_back(list->GetItemText(i, 0));
  EXPECT_EQ(shown, (std::vector<std::string>{"Bat group 2", "组参数", "单体 17", "单体 32"}));
  for (int p = 11; p <= 17; ++p) EXPECT_NE(list->RowOf(Key(p)), nullptr) << p;
  EXPECT_EQ(list->RowOf(Key(4)), nullptr) << "group 1's parameter";
  EXPECT_EQ(list->RowOf(Key(258)), nullptr) << "type -1: scales, but has no row";
  EXPECT_EQ(list->RowOf(Key(259)), nullptr) << "not listed";

  struct Case {
    CVxkData value;
    std::string text;
    int image;
  } cases[] = {
      {CVxkData(short(1), VxMakeDataID(41, 6, 33030)), "Discharging", 2},
      {CVxkData(short(0), VxMakeDataID(41, 6, 33030)), "Charging", 2},
      {CVxkData(short(1), VxMakeDataID(41, 6, 33028)), "Failure", 3},  // 1 x 0.5 + 0.5 = 1
      {CVxkData(short(3), VxMakeDataID(41, 6, 33028)), "Normal", 2},
      {CVxkData(225L, VxMakeDataID(41, 6, 257)), "22.5", 2},
      {CVxkData(53L, VxMakeDataID(41, 6, 12)), "53.0", 2},
      {CVxkData("B2", VxMakeDataID(41, 6, 13)), "B2", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    list->SetRealData(&c.value);
    const plugcore::CGridRowData* rec = list->GetRowData(list->RowOf(c.value.GetID() & 0xFFFFF));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->m_subTexts.at(0), c.text);
    EXPECT_EQ(rec->m_nImage, c.image);
  }
  EXPECT_EQ(list->GetFactor(258, 6), 0.1f) << "present type -1 parameter";

  // The presence changes: the factors follow.
  words.fill(0);
  page.SetParamBits(words.data());
  EXPECT_EQ(list->GetFactor(257, 6), 1.0f);
  const CVxkData v(225L, VxMakeDataID(41, 6, 257));
  list->SetRealData(&v);
  EXPECT_EQ(list->GetRowData(list->RowOf(Key(257)))->m_subTexts.at(0), "225.0");

  // Open the cell's folder for the picture.
  list->UpdateRowCells(list->GetRowAt(2), 2);
  page.ShowPage(5);
  host.show();
  EXPECT_TRUE(wtest::SaveScreenshot(host, "Wtx_Battery_list_page"));

  // No sections: no rows at all.
  list->InitializeGrid(79, 1, 1, 2);
  EXPECT_EQ(list->GetItemCount(), 0);
}

}  // namespace
}  // namespace WtxBattery

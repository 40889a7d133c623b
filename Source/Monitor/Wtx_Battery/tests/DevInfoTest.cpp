// The information page on the suite's database: the fields of a device, their initial
// values, the masked verify code and a device without a row.
#include <gtest/gtest.h>

#include <QApplication>

#include "DevInfoDlg.h"
#include "VxDB.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace WtxBattery {
namespace {

class DevInfoTest : public wtest::ProgramFolderTest {};

std::vector<std::pair<UINT, std::string>> Texts(const CDevInfoDlg& page) {
  std::vector<std::pair<UINT, std::string>> out;
  for (UINT id : {1008u, 1040u, 3012u, 3013u, 3016u, 3011u, 23027u, 23022u, 23037u, 23035u, 23023u, 1204u, 1011u})
    out.emplace_back(id, page.Field(id)->text().toStdString());
  return out;
}

TEST_F(DevInfoTest, FieldsShowTheDeviceAndTheVerifyCodeOnlyMasked) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(db.Execute("insert into t_ambrel_type (ab_t_id,ab_t_name) values (12,'蓄电池监测仪') "
                       "on duplicate key update ab_t_name='蓄电池监测仪';"
                       "insert into t_ambrel (ab_id,ab_name,ab_code,ab_t_id,a_id,ab_ip,ab_mac,ab_pwd,ab_enable,"
                       "ab_savetime,ab_port,ab_clock,ab_dischargetime,ab_measurement,ab_memo) values "
                       "(41,'蓄电池组 A',4101,12,3001,'127.0.0.41','00-1A-2B-3C-4D-5E','S3cret!x',1,5,7002,30,"
                       "3.5,15,'二楼机房'),(43,'蓄电池组 C',4103,12,3001,'127.0.0.43','','',0,0,7001,20,2,20,'')"),
            "");
  folder_.WriteFile("WattloreSE.ini", "[Device]\r\nDefaultVerifyCode=K7-LOCAL\r\n");
  CVxDB conn;
  ASSERT_EQ(conn.Connect(db.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()), 1);
  wtest::WatchCapture watch;
  CDevInfoDlg page(nullptr, &conn);
  page.resize(900, 540);
  QLineEdit* pwd = page.Field(1036);
  EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
  EXPECT_EQ(pwd->text(), "K7-LOCAL") << "before any device: the setting";
  const std::vector<std::pair<UINT, std::string>> initial = {
      {1008, ""},    {1040, ""},  {3012, ""},  {3013, ""},     {3016, ""},  {3011, ""},  {23027, "0"},
      {23022, "20"}, {23037, "20"}, {23035, "2"}, {23023, "7001"}, {1204, ""}, {1011, ""}};
  EXPECT_EQ(Texts(page), initial);

  page.LoadDevice(41, "机房一");
  EXPECT_EQ(Texts(page), (std::vector<std::pair<UINT, std::string>>{
                             {1008, "蓄电池组 A"}, {1040, "4101"}, {3012, "机房一"}, {3013, "蓄电池监测仪"},
                             {3016, "127.0.0.41"}, {3011, "yes"}, {23027, "5"}, {23022, "30"}, {23037, "15"},
                             {23035, "3.5"}, {23023, "7002"}, {1204, "00-1A-2B-3C-4D-5E"}, {1011, "二楼机房"}}));
  EXPECT_EQ(pwd->text(), "S3cret!x");
  EXPECT_EQ(pwd->displayText().size(), 8) << "one mask character per character";
  EXPECT_FALSE(pwd->displayText().contains("S3cret"));
  page.show();
  EXPECT_TRUE(wtest::SaveScreenshot(page, "Wtx_Battery_info_page"));

  page.LoadDevice(43, "机房一");
  EXPECT_EQ(page.Field(3011)->text(), "no");

  // A device without a row: the initial values with the new area, never device 41's.
  page.LoadDevice(99, "机房二");
  std::vector<std::pair<UINT, std::string>> empty = initial;
  empty[2].second = "机房二";
  EXPECT_EQ(Texts(page), empty);
  EXPECT_EQ(pwd->text(), "K7-LOCAL");

  EXPECT_TRUE(watch.Contains(CDevInfoDlg::Query(41)));
  for (const std::string& line : watch.Lines()) EXPECT_EQ(line.find("S3cret"), std::string::npos) << line;
}

}  // namespace
}  // namespace WtxBattery

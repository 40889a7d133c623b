// The device information page on the suite's database.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "DevInfoDlg.h"
#include "VxDB.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using namespace WtxUps;

class InfoPageTest : public wtest::ProgramFolderTest {
 protected:
  CDevInfoDlg* Make(CVxDB* db, Variant v = Variant::SinglePhase) {
    ctx_.variant = v;
    ctx_.db = db;
    container_.resize(900, 600);
    page_ = new CDevInfoDlg(&container_, ctx_);
    return page_;
  }
  QString Text(int id) const { return page_->findChild<QLineEdit*>(QString::number(id))->text(); }
  QLineEdit* Edit(int id) const { return page_->findChild<QLineEdit*>(QString::number(id)); }
  static CVxkData Rating(int para, const char* text) { return CVxkData(text, VxMakeDataID(50, 5, UINT(para))); }

  QWidget container_;
  PageContext ctx_;
  CDevInfoDlg* page_ = nullptr;
};

// Two adapters of the single-phase type; 52 without a verify code and not in use.
const char* kDevices =
    "insert into t_ambrel (ab_id, ab_name, ab_code, ab_t_id, ab_ip, ab_mac, ab_port, ab_clock, ab_pwd, ab_savetime, "
    "ab_enable, ab_memo, ab_dischargetime, ab_measurement) values "
    "(50, '机房一 UPS', 1201, 1, '192.168.1.60', '00-1A-2B-3C-4D-5E', 7010, 30, 'S3cr#t', 5, 1, '二楼 <b>机柜</b> 3', "
    "2.5, 25),"
    "(52, 'UPS-C', 7, 1, '10.0.0.9', '', 7001, 15, '', 10, 2, '', 1, 30)";

// The database with the two adapters, and db connected to it.
#define OPEN_OR_SKIP()                                                                                              \
  WTEST_REQUIRE_SCHEMA_DATABASE(server, schema, wtest::SchemaDatabase::kSchema);                                    \
  ASSERT_EQ(schema.Execute(kDevices), "");                                                                          \
  CVxDB db;                                                                                                         \
  ASSERT_EQ(db.Connect(schema.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()), \
            1)

TEST_F(InfoPageTest, BeforeAnyDeviceTheConstructionValuesShowAndThePortIsHidden) {
  struct Case {
    const char* ini;
    const char* code;
  } cases[] = {{"", "MAPLEKIT"}, {"[Device]\r\nDefaultVerifyCode=K9-77\r\n", "K9-77"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    folder_.WriteFile("WattloreSE.ini", c.ini);
    Make(nullptr);
    EXPECT_EQ(Edit(1036)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Text(1036).toStdString(), c.code);
    EXPECT_FALSE(Edit(1036)->displayText().contains(QString::fromUtf8(c.code)));
    EXPECT_EQ(Text(23022), "20");
    EXPECT_EQ(Text(23027), "0");
    EXPECT_EQ(Text(23037), "20");
    EXPECT_EQ(Text(23035), "2");
    EXPECT_EQ(Text(1008), "");
    container_.show();
    page_->ShowPage(5);
    EXPECT_EQ(page_->geometry(), QRect(0, 40, 900, 560));
    EXPECT_TRUE(Edit(23023)->isHidden());
    EXPECT_TRUE(page_->findChild<QLabel*>("13018")->isHidden());
    for (const char* id : {"1008", "3019", "1036"}) EXPECT_TRUE(page_->findChild<QLineEdit*>(id)->isReadOnly()) << id;
    if (std::string(c.code) == "MAPLEKIT") wtest::SaveScreenshot(*page_, "ups_info_empty");
    delete page_;
  }
}

TEST_F(InfoPageTest, ADeviceFillsEveryFieldAndTheStatementIsLogged) {
  OPEN_OR_SKIP();
  for (Variant v : {Variant::SinglePhase, Variant::ThreePhase}) {
    wtest::WatchCapture watch;
    Make(&db, v);
    page_->SetDevice(50, "服务器机房");
    struct Field {
      int id;
      const char* text;
    } fields[] = {{1008, "机房一 UPS"},   {1040, "1201"},         {3012, "服务器机房"},        {3013, "UPS"},
                  {3016, "192.168.1.60"}, {1036, "S3cr#t"},       {23027, "5"},               {23022, "30"},
                  {23037, "25"},          {23035, "2.5"},         {3011, "yes"},              {1204, "00-1A-2B-3C-4D-5E"},
                  {1011, "二楼 <b>机柜</b> 3"}, {23023, "7010"}};
    for (const Field& f : fields) EXPECT_EQ(Text(f.id).toStdString(), f.text) << f.id;
    // Masked: one mask character per character, never the code itself.
    EXPECT_FALSE(Edit(1036)->displayText().contains("S3cr"));
    EXPECT_EQ(Edit(1036)->displayText().size(), 6);
    const char* module = v == Variant::SinglePhase ? "Wtx_UPS.dll" : "Wtx_ThreeUPS.dll";
    EXPECT_TRUE(watch.Count("where t_ambrel.ab_id=50") == 1) << module;
    for (const std::string& line : watch.Lines()) EXPECT_EQ(line.find("S3cr#t"), std::string::npos) << line;
    delete page_;
  }
}

TEST_F(InfoPageTest, InUseIsYesOnlyForOne) {
  OPEN_OR_SKIP();
  Make(&db);
  struct Case {
    int enable;
    const char* text;
  } cases[] = {{1, "yes"}, {0, "no"}, {2, "no"}, {-1, "no"}};
  for (const Case& c : cases) {
    ASSERT_EQ(schema.Execute("update t_ambrel set ab_enable=" + std::to_string(c.enable) + " where ab_id=50"), "");
    page_->SetDevice(50, "A");
    EXPECT_EQ(Text(3011).toStdString(), c.text) << c.enable;
  }
}

TEST_F(InfoPageTest, ANewDeviceShowsNothingOfThePreviousOne) {
  OPEN_OR_SKIP();
  Make(&db);
  page_->SetDevice(50, "服务器机房");
  page_->OnDeviceData(1, Rating(1, "Maple Power"));
  // Without a verify code the field is empty, not the previous device's.
  page_->SetDevice(52, "配电室");
  EXPECT_EQ(Text(1036), "");
  EXPECT_EQ(Text(1008), "UPS-C");
  EXPECT_EQ(Text(3011), "no");
  EXPECT_EQ(Text(3019), "");
  // A device without a row: the cleared fields and the new area.
  page_->SetDevice(50, "服务器机房");
  page_->OnDeviceData(2, Rating(2, "MP-3000"));
  page_->SetDevice(999, "仓库");
  struct Field {
    int id;
    const char* text;
  } fields[] = {{1008, ""}, {1040, ""}, {3012, "仓库"}, {3013, ""}, {3016, ""}, {1036, "MAPLEKIT"}, {23027, "0"},
                {23022, "20"}, {23037, "20"}, {23035, "2"}, {3011, ""}, {1204, ""}, {1011, ""}, {3021, ""}};
  for (const Field& f : fields) EXPECT_EQ(Text(f.id).toStdString(), f.text) << f.id;
}

TEST_F(InfoPageTest, RatingsOneToSevenFillTheirFields) {
  OPEN_OR_SKIP();
  Make(&db);
  page_->SetDevice(50, "服务器机房");
  struct Case {
    int para;
    const char* text;
    int id;
  } cases[] = {{1, "Maple Power", 3019}, {2, "MP-3000", 3021}, {3, "V2.13", 3023}, {4, "220", 3025},
               {5, "13.6", 3028},       {6, "12",       3031}, {7, "50", 3034}};
  for (const Case& c : cases) page_->OnDeviceData(c.para, Rating(c.para, c.text));
  for (const Case& c : cases) EXPECT_EQ(Text(c.id).toStdString(), c.text) << c.para;
  // Other parameters change nothing; a value that is not a text empties its field.
  page_->OnDeviceData(8, Rating(8, "x"));
  page_->OnDeviceData(0, Rating(0, "x"));
  for (const Case& c : cases) EXPECT_EQ(Text(c.id).toStdString(), c.text) << c.para;
  page_->OnDeviceData(7, CVxkData(50L, VxMakeDataID(50, 5, 7)));
  EXPECT_EQ(Text(3034), "");
  const BYTE raw[3] = {'A', 'B', 'C'};  // no NUL
  page_->OnDeviceData(3, CVxkData(raw, 2, VxMakeDataID(50, 5, 3)));
  EXPECT_EQ(Text(3023), "AB");
  page_->OnDeviceData(3, Rating(3, "V2.13"));
  page_->OnDeviceData(7, Rating(7, "50"));
  container_.show();
  page_->ShowPage(5);
  wtest::SaveScreenshot(*page_, "ups_info_device");
}

}  // namespace

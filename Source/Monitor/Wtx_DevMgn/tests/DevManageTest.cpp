// The area and device management of the status page, with its three dialogs, against
// the schema database, the monitor's channel and a main window that records 1912.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

#include "AreaEditDlg.h"
#include "AreaStatusDlg.h"
#include "DevMgnKit.h"
#include "DeviceEditDlg.h"
#include "MonitorIds.h"
#include "SignalParamDlg.h"
#include "VxDB.h"
#include "VxGUI/IPAddressCtrl.h"
#include "VxGUI/MainWindow.h"
#include "VxGUI/SpinButtonCtrl.h"
#include "VxGUI/WindowBridge.h"
#include "VxPlatform/Profile.h"
#include "VxSecret/VxSecret.h"
#include "VxTranslate/VxTranslate.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/ChannelCapture.h"
#include "WattloreTesting/QtTestSupport.h"
#include "NetCommTesting.h"
#include "VxPacket.h"
#include "VxPlatform/Registry.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/SimAdapter.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/TestSupport.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

using wtest::SchemaDatabase;
using wtxdevmgn::Ctrl;

UINT Sys(int number, UINT code) { return VxMakeDataID(UINT(number), DATA_KIND_SYSTEM, code); }

// What the frame's main window is sent: 1912 only.
class FrameNotices {
 public:
  FrameNotices() {
    bridge_ = new vxgui::WindowBridge(&widget_, [this](HWND, UINT msg, WPARAM w, LPARAM l) {
      if (msg == WM_FRAME_NOTIFY) sent.emplace_back(w, l);
      return LRESULT(0);
    });
    vxgui::SetMainWindow(&widget_, bridge_->Handle());
  }
  ~FrameNotices() { vxgui::SetMainWindow(nullptr, nullptr); }
  std::vector<std::pair<WPARAM, LPARAM>> sent;

 private:
  QWidget widget_;
  vxgui::WindowBridge* bridge_;
};
std::pair<WPARAM, LPARAM> N(UINT sub, int low, int id) { return {WPARAM(sub) << 16 | WPARAM(low), LPARAM(id)}; }

// What the operator enters in the device dialog; an area text that is not a number is
// typed into the combo.
struct Entry {
  std::string name = "机房一号UPS";
  std::string code = "501";
  int typeCode = 1;
  std::string area = "3001";
  std::string ip = "127.0.0.31";
  bool autoIP = false;
  std::string mac;
  std::string pwd = "ADMIN123";
  std::string memo = "一楼机房东侧";
  std::string clock = "20", savetime = "10", measure = "2.5", discharge = "20";
};

void Enter(CDeviceEditDlg& d, const Entry& e) {
  Ctrl<QLineEdit>(&d, CDeviceEditDlg::IDC_NAME)->setText(QString::fromStdString(e.name));
  Ctrl<QLineEdit>(&d, CDeviceEditDlg::IDC_CODE)->setText(QString::fromStdString(e.code));
  auto* type = Ctrl<QComboBox>(&d, CDeviceEditDlg::IDC_TYPE);
  if (type->isEnabled()) type->setCurrentIndex(type->findData(e.typeCode));
  auto* area = Ctrl<QComboBox>(&d, CDeviceEditDlg::IDC_AREA);
  bool number = false;
  const int id = QString::fromStdString(e.area).toInt(&number);
  if (number) {
    area->setCurrentIndex(area->findData(id));
  } else {
    area->lineEdit()->setText(QString::fromStdString(e.area));
    emit area->lineEdit()->textEdited(area->lineEdit()->text());
  }
  auto* check = Ctrl<QCheckBox>(&d, CDeviceEditDlg::IDC_AUTO_IP);
  check->setChecked(e.autoIP);
  d.OnAutoIP();
  if (e.ip.empty())
    d.AddressCtrl()->ClearAddress();
  else if (!e.autoIP)
    d.AddressCtrl()->SetAddressText(e.ip);
  Ctrl<QLineEdit>(&d, CDeviceEditDlg::IDC_MAC)->setText(QString::fromStdString(e.mac));
  Ctrl<QLineEdit>(&d, CDeviceEditDlg::IDC_VERIFY)->setText(QString::fromStdString(e.pwd));
  Ctrl<QLineEdit>(&d, CDeviceEditDlg::IDC_MEMO)->setText(QString::fromStdString(e.memo));
  Ctrl<QLineEdit>(&d, CDeviceEditDlg::IDC_CLOCK)->setText(QString::fromStdString(e.clock));
  Ctrl<QLineEdit>(&d, CDeviceEditDlg::IDC_SAVETIME)->setText(QString::fromStdString(e.savetime));
  Ctrl<QLineEdit>(&d, CDeviceEditDlg::IDC_MEASURE)->setText(QString::fromStdString(e.measure));
  Ctrl<QLineEdit>(&d, CDeviceEditDlg::IDC_DISCHARGE)->setText(QString::fromStdString(e.discharge));
}

// Signal-board answers: the checked slots (outputs 1, 2, inputs 1 .. 4) and names.
struct SignalAnswer {
  std::vector<int> checked;
  std::vector<std::string> names;
};

class DevManageTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    // The runner answers each dialog as the test says; the dialog never waits.
    wtxdevmgn::SetModalRunner([this](QDialog& d) {
      if (auto* dev = dynamic_cast<CDeviceEditDlg*>(&d)) {
        dev->OnInitDialog();
        if (!entries_.empty()) {
          Enter(*dev, entries_.front());
          entries_.erase(entries_.begin());
        }
        if (signal_) dev->OnSignal();
        for (int tries = 0; tries < 3 && dev->result() == 0; ++tries) {
          dev->OnOK();
          if (dev->result() == 0 && !entries_.empty()) {  // refused: the next entry
            Enter(*dev, entries_.front());
            entries_.erase(entries_.begin());
          } else if (dev->result() == 0) {
            return int(QDialog::Rejected);
          }
        }
        return dev->result();
      }
      if (auto* sig = dynamic_cast<CSignalParamDlg*>(&d)) {
        sig->OnInitDialog();
        for (int i = 0; i < 6; ++i) sig->Check(i)->setChecked(false);
        for (int i : signal_->checked) sig->Check(i)->setChecked(true);
        for (size_t i = 0; i < signal_->names.size(); ++i) sig->Name(int(i))->setText(QString::fromStdString(signal_->names[i]));
        sig->OnOK();
        return sig->result();
      }
      if (auto* area = dynamic_cast<CAreaEditDlg*>(&d)) {
        area->OnInitDialog();
        Ctrl<QLineEdit>(area, CAreaEditDlg::IDC_NAME)->setText(QString::fromStdString(areaName_));
        Ctrl<QLineEdit>(area, CAreaEditDlg::IDC_MEMO)->setText(QString::fromStdString(areaMemo_));
        area->OnOK();
        return area->result();
      }
      return int(QDialog::Rejected);
    });
  }
  void TearDown() override { wtxdevmgn::SetModalRunner({}); }

  void Prepare(const wtest::TestDatabase& server, SchemaDatabase& db) {
    ASSERT_EQ(db.Execute("insert into t_area (a_id,a_name) values (3001,'一楼机房'),(3002,'二楼办公室');"
                         "insert into t_ambrel_type (ab_t_id,ab_t_name,ab_t_enable) values (10001,'UPS(SNMP)',1);"
                         "insert into t_ambrel (ab_id,ab_name,ab_code,ab_t_id,a_id,ab_ip,ab_mac,ab_savetime,ab_enable)"
                         " values (1,'主机UPS',101,1,3001,'127.0.0.11','00-1A-2B-3C-4D-5E',10,1),"
                         "(2,'电池组A',102,12,3001,'127.0.0.12','',10,1),"
                         "(3,'三相主机',103,10,3002,'127.0.0.13','',10,1)"),
              "");
    areas_ = {{3000, "所有设备", 0, 100, ""}, {3001, "一楼机房", 3000, 100, ""}, {3002, "二楼办公室", 3000, 100, ""}};
    devices_ = {{1, "主机UPS", "101", 3001, 5, 1, 4, 1}, {2, "电池组A", "102", 3001, -2, 12, -2, 1},
                {3, "三相主机", "103", 3002, -2, 10, -2, 1}};
    ASSERT_EQ(cvx_.Connect(db.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()), 1);
  }

  std::unique_ptr<CAreaStatusDlg> Open(int id) {
    auto page = std::make_unique<CAreaStatusDlg>(&view_);
    page->SetDB(&cvx_);
    page->SetInfo(3000, &areas_, &devices_, &points_);
    page->BlinkTimer()->stop();
    page->ShowDlgWindow(id, 5, 1);
    view_.show();
    return page;
  }

  static std::vector<int> ListedIds(const CAreaStatusDlg& page) {
    std::vector<int> ids;
    for (int r = 0; r < page.Model()->rowCount(); ++r)
      ids.push_back(page.Model()->item(r, 0)->data(Qt::UserRole).toInt() & 0xFFFF);
    return ids;
  }
  // The items of the last group that carries `code` for `number`, in order, as
  // (code, type) pairs.
  static std::vector<std::pair<UINT, int>> Items(const wtest::ChannelCapture& capture, int number, UINT code) {
    std::vector<std::pair<UINT, int>> items;
    for (const CVxkDataGroup& g : capture.Groups())
      if (g.GetIndex(Sys(number, code)) >= 0) {
        items.clear();
        for (int i = 0; i < g.GetSize(); ++i) items.emplace_back(VxDataCode(g.GetAt(i).GetID()), int(g.GetAt(i).GetType()));
      }
    return items;
  }

  QWidget view_;
  CVxDB cvx_;
  AreaArray areas_;
  DeviceArray devices_;
  TreePointMap points_;
  std::vector<Entry> entries_;
  std::optional<SignalAnswer> signal_;
  std::string areaName_, areaMemo_;
};

#define PREPARE()                                                    \
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, SchemaDatabase::kSchema); \
  Prepare(server, db)

TEST_F(DevManageTest, AddDeviceWithSubTypeAndSignals) {
  PREPARE();
  folder_.WriteFile("WattloreSE.ini", "[envi_signal]\r\nsignal_exe=1\r\n[DEV_AREA_ID]\r\nAmbrelIDmax=3\r\n");
  wtest::ChannelCapture capture("Wattlore2004_Client");
  FrameNotices frame;
  wtest::AnsweringPrompt prompt;
  auto page = Open(3001);
  Entry e;
  e.typeCode = 10001;
  entries_ = {e};
  signal_ = SignalAnswer{{1, 2, 4}, {"风机", "警铃", "烟感", "水浸", "门磁", "温度"}};
  page->ManagerAreaORDev(3001, 1);
  EXPECT_TRUE(prompt.Texts().empty()) << prompt.Texts().front();
  const std::string id = db.Scalar("select max(ab_id) from t_ambrel").value_or("");
  const int number = std::stoi(id);
  EXPECT_GT(number, 3);
  EXPECT_EQ(db.Scalar("select concat(ab_t_id,'|',a_id,'|',ab_name,'|',ab_code,'|',ab_ip,'|',ab_pwd,'|',ab_savetime,'|',"
                      "ab_dischargetime,'|',ab_clock,'|',ab_measurement,'|',ab_enable,'|',ab_delflag) from t_ambrel where ab_id=" + id),
            "1|3001|机房一号UPS|501|127.0.0.31|ADMIN123|10|2.5|20|20|1|0");
  char key[32];
  std::snprintf(key, sizeof key, "DevType_%04d", number);
  EXPECT_EQ(vxp::ini::ReadString(folder_.File("DevExtType.ini"), "DEV_EXT_TYPE", key, ""), "1");
  EXPECT_EQ(vxp::ini::ReadInt(folder_.File("WattloreSE.ini"), "DEV_AREA_ID", "AmbrelIDmax", 0), number);
  ASSERT_TRUE(wtest::WaitFor([&] { return capture.Has(Sys(number, 0x1015)); }));
  const std::vector<std::pair<UINT, int>> expected = {
      {0x100C, RD_int}, {0x1006, RD_string}, {0x1007, RD_int}, {0x1008, RD_int}, {0x1009, RD_int}, {0x100A, RD_string},
      {0x100B, RD_string}, {0x100D, RD_int}, {0x100E, RD_int}, {0x100F, RD_string}, {0x1015, RD_int}, {0x1014, RD_DWORD}};
  EXPECT_EQ(Items(capture, number, 0x1015), expected);
  const CVxkData pwd = capture.Items(Sys(number, 0x100A)).front();
  EXPECT_TRUE(IsProtectedSecret(pwd.Get_string()));
  EXPECT_EQ(UnprotectSecret(pwd.Get_string()).value_or(""), "ADMIN123");
  EXPECT_EQ(capture.Items(Sys(number, 0x1007)).front().Get_int(), 1);
  // Output 2 with inputs 1 and 3: bits 0, 1 and 2.
  EXPECT_EQ(capture.Items(Sys(number, 0x1014)).front().Get_DWORD(), 0x7u);
  EXPECT_EQ(db.Scalar("select group_concat(concat(s_type,':',s_way,':',s_use,':',s_name,':',s_warn) order by s_type,s_way)"
                      " from t_devsignalparam where ab_id=" + id),
            "0:1:1:烟感:烟感 alarm,0:2:0:水浸:水浸 alarm,0:3:1:门磁:门磁 alarm,0:4:0:温度:温度 alarm,2:1:0:风机:,2:2:1:警铃:");
  EXPECT_EQ(frame.sent, (std::vector<std::pair<WPARAM, LPARAM>>{N(FN_DEVICE_TYPE, 1, number), N(FN_ITEM_ADD, 3001, number)}));
  EXPECT_EQ(db.Scalar("select sl_memo from t_systemlog where sl_objectid=" + id), "Add device:机房一号UPS");
  ASSERT_FALSE(devices_.empty());
  EXPECT_EQ(devices_.back().ab_id, number);
  EXPECT_EQ(devices_.back().dev_state, -3);
  // The new device (nothing received yet) follows the alarm and the normal group.
  EXPECT_EQ(ListedIds(*page), (std::vector<int>{1, number, 2}));
  EXPECT_EQ(page->CountText(), "Stat:(3) devices in all;Single-phase UPS:(2);Battery:(1)");
}

TEST_F(DevManageTest, BatteryMonitorStoresNoSignals) {
  PREPARE();
  folder_.WriteFile("WattloreSE.ini", "[envi_signal]\r\nsignal_exe=1\r\n");
  wtest::ChannelCapture capture("Wattlore2004_Client");
  FrameNotices frame;
  wtest::AnsweringPrompt prompt;
  auto page = Open(3001);
  Entry e;
  e.typeCode = 12;
  entries_ = {e};
  signal_ = SignalAnswer{{2}, {}};
  page->ManagerAreaORDev(3001, 1);
  const std::string id = db.Scalar("select max(ab_id) from t_ambrel").value_or("0");
  ASSERT_TRUE(wtest::WaitFor([&] { return capture.Has(Sys(std::stoi(id), 0x1015)); }));
  EXPECT_FALSE(capture.Has(Sys(std::stoi(id), 0x1014)));
  EXPECT_EQ(db.Scalar("select count(*) from t_devsignalparam where ab_id=" + id), "0");
}

TEST_F(DevManageTest, EditMovesOrRefreshesTheRow) {
  PREPARE();
  wtest::ChannelCapture capture("Wattlore2004_Client");
  FrameNotices frame;
  wtest::AnsweringPrompt prompt;
  {
    // Moved to an area the page does not show: the row goes, the counts drop.
    auto page = Open(3001);
    Entry e;
    e.name = "主机UPS(已迁移)";
    e.code = "101";
    e.area = "3002";
    e.ip = "127.0.0.11";
    e.mac = "00-1A-2B-3C-4D-5E";
    entries_ = {e};
    page->ManagerAreaORDev(1, 2);
    EXPECT_TRUE(prompt.Texts().empty()) << prompt.Texts().front();
    EXPECT_EQ(ListedIds(*page), (std::vector<int>{2}));
    EXPECT_EQ(page->RowOf(2), 0);
    EXPECT_EQ(page->CountText(), "Stat:(1) devices in all;Battery:(1)");
    EXPECT_EQ(devices_[0].a_id, 3002);
    EXPECT_EQ(devices_[0].ab_name, "主机UPS(已迁移)");
    EXPECT_EQ(devices_[0].dev_state, 5);
    EXPECT_EQ(devices_[0].warn_level, 4);
    EXPECT_EQ(frame.sent, (std::vector<std::pair<WPARAM, LPARAM>>{N(FN_DEVICE_TYPE, 1, 1), N(FN_ITEM_UPDATE, 3002, 1)}));
    ASSERT_TRUE(wtest::WaitFor([&] { return capture.Has(Sys(1, 0x1016)); }));
    EXPECT_EQ(db.Scalar("select concat(a_id,'|',ab_mac) from t_ambrel where ab_id=1"), "3002|00-1A-2B-3C-4D-5E");
  }
  {
    // All devices shown, edited from the page's own menu (current id and row): every
    // column of the row is new.
    frame.sent.clear();
    auto page = Open(3000);
    const int row = page->RowOf(3);
    ASSERT_GE(row, 0);
    Entry e;
    e.name = "三相主机B";
    e.code = "133";
    e.area = "3002";
    e.ip = "127.0.0.23";
    e.savetime = "30";
    e.memo = "二楼配电间";
    entries_ = {e};
    EXPECT_EQ(page->DevPro(1, 3, 3000, row), 1);
    std::vector<std::string> texts;
    for (int c = 0; c < 7; ++c) texts.push_back(page->Model()->item(row, c)->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"三相主机B", "133", "Three-phase UPS", "127.0.0.23", "30", "Y", "二楼配电间"}));
  }
}

TEST_F(DevManageTest, DeleteDevice) {
  PREPARE();
  ASSERT_EQ(db.Execute("insert into t_eventlist (ab_id,wd_id) values (1,6),(2,6);insert into t_warnevent (ab_id,wd_id)"
                       " values (1,6);insert into t_systemlog (sl_objectid,sl_memo) values (1,'x'),(2,'y');"
                       "insert into t_ups_history (ab_id,h_datetime) values (1,'2026-12-01 10:00:00');"
                       "insert into t_devsignalparam (ab_id,ab_t_id,s_way,s_type) values (1,1,1,0),(2,12,1,0)"),
            "");
  wtest::ChannelCapture capture("Wattlore2004_Client");
  FrameNotices frame;
  wtest::AnsweringPrompt prompt;
  auto page = Open(3001);
  prompt.Answer(IDCANCEL);
  page->ManagerAreaORDev(1, 3);
  EXPECT_EQ(db.Scalar("select ab_delflag from t_ambrel where ab_id=1"), "0");
  EXPECT_EQ(devices_.size(), 3u);

  page->ManagerAreaORDev(1, 3);
  EXPECT_EQ(db.Scalar("select concat(ab_delflag,'|',ab_updatetime is not null) from t_ambrel where ab_id=1"), "1|1");
  for (const char* table : {"t_eventlist", "t_warnevent", "t_ups_history", "t_devsignalparam"})
    EXPECT_EQ(db.Scalar(std::string("select count(*) from ") + table + " where ab_id=1"), "0") << table;
  EXPECT_EQ(db.Scalar("select group_concat(sl_memo) from t_systemlog where sl_objectid=1"), "Delete device:主机UPS");
  EXPECT_EQ(db.Scalar("select count(*) from t_eventlist where ab_id=2"), "1");
  EXPECT_EQ(db.Scalar("select count(*) from t_devsignalparam where ab_id=2"), "1");
  ASSERT_TRUE(wtest::WaitFor([&] { return capture.Has(Sys(1, 0x1017)); }));
  EXPECT_EQ(frame.sent, (std::vector<std::pair<WPARAM, LPARAM>>{N(FN_DEVICE_TYPE, 1, 1), N(FN_ITEM_DELETE, 3001, 1)}));
  EXPECT_EQ(ListedIds(*page), (std::vector<int>{2}));
  EXPECT_EQ(devices_.size(), 2u);
  EXPECT_EQ(page->CountText(), "Stat:(1) devices in all;Battery:(1)");

  // A soft delete that fails keeps the record and the row.
  ASSERT_EQ(db.Execute("alter table t_ambrel drop column ab_updatetime"), "");
  prompt.Clear();
  page->ManagerAreaORDev(2, 3);
  EXPECT_EQ(devices_.size(), 2u);
  EXPECT_EQ(ListedIds(*page), (std::vector<int>{2}));
  ASSERT_EQ(prompt.Texts().size(), 2u);
  EXPECT_EQ(prompt.Texts()[1], "ExecuteSQL update t_ambrel set ab_delflag=1,ab_updatetime=? where ab_id=? -------------->fail!");
}

TEST_F(DevManageTest, AreaNumbersAndDeletes) {
  PREPARE();
  wtest::ChannelCapture capture("Wattlore2004_Client");
  FrameNotices frame;
  wtest::AnsweringPrompt prompt;
  auto page = Open(3000);
  struct Case {
    const char* setup;
    int expected;  // 0: nothing added
  } cases[] = {
      {"delete from t_area where a_id>3002; insert into t_area (a_id) values (3003)", 3004},
      {"delete from t_area where a_id=3002", 3002},
      {"delete from t_area where a_id>3000; insert into t_area (a_id) values (3001),(3003)", 3002},
      {"delete from t_area", 3001},  // the root's row missing
      {"delete from t_area; insert into t_area (a_id) select seq from seq_3000_to_4095", 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(db.Execute(c.setup), "") << c.setup;
    const std::string before = db.Scalar("select count(*) from t_area").value_or("");
    areaName_ = "三楼机房'\"\\;--";
    areaMemo_ = "新建";
    frame.sent.clear();
    page->ManagerAreaORDev(0, 4);
    if (c.expected == 0) {
      EXPECT_EQ(db.Scalar("select count(*) from t_area"), before) << c.setup;
      EXPECT_TRUE(frame.sent.empty()) << c.setup;
      continue;
    }
    EXPECT_EQ(db.Scalar("select concat(a_name,'|',a_memo) from t_area where a_id=" + std::to_string(c.expected)),
              "三楼机房'\"\\;--|新建")
        << c.setup;
    EXPECT_EQ(frame.sent, (std::vector<std::pair<WPARAM, LPARAM>>{N(FN_ITEM_ADD, 3000, c.expected)})) << c.setup;
    EXPECT_EQ(areas_.back().a_id, c.expected);
    ASSERT_TRUE(wtest::WaitFor([&] { return capture.Has(Sys(c.expected, 0x1018)); })) << c.setup;
    EXPECT_EQ(capture.Items(Sys(c.expected, 0x1010)).back().Get_int(), 3000);
  }

  // Delete: refused while a live device is in the area, allowed with deleted ones only.
  ASSERT_EQ(db.Execute("delete from t_area; insert into t_area (a_id,a_name) values (3000,'x'),(3001,'一楼机房'),"
                       "(3002,'二楼办公室'); update t_ambrel set ab_delflag=1 where ab_id=3"),
            "");
  prompt.Clear();
  frame.sent.clear();
  page->ManagerAreaORDev(3001, 6);
  EXPECT_EQ(prompt.Texts().back(), "Sorry! This area should not be empty, Deletion failed!");
  EXPECT_EQ(db.Scalar("select count(*) from t_area where a_id=3001"), "1");
  page->ManagerAreaORDev(3002, 6);
  EXPECT_EQ(db.Scalar("select count(*) from t_area where a_id=3002"), "0");
  EXPECT_EQ(frame.sent, (std::vector<std::pair<WPARAM, LPARAM>>{N(FN_ITEM_DELETE, 3000, 3002)}));
  ASSERT_TRUE(wtest::WaitFor([&] { return capture.Has(Sys(3002, 0x101A)); }));
  EXPECT_EQ(db.Scalar("select sl_memo from t_systemlog where sl_objectid=3002"), "Delete Area:二楼办公室");
}

TEST_F(DevManageTest, TypedAreaIsFoundOrCreated) {
  PREPARE();
  wtest::ChannelCapture capture("Wattlore2004_Client");
  FrameNotices frame;
  wtest::AnsweringPrompt prompt;
  auto page = Open(3000);
  struct Case {
    const char* typed;
    int area;
    bool created;
  } cases[] = {{"二楼办公室", 3002, false}, {"  地下配电室 ", 3003, true}};
  int code = 600;
  for (const Case& c : cases) {
    frame.sent.clear();
    Entry e;
    e.area = c.typed;
    e.code = std::to_string(++code);
    e.ip = "127.0.0." + std::to_string(code - 560);
    entries_ = {e};
    page->ManagerAreaORDev(3000, 1);
    EXPECT_EQ(db.Scalar("select a_id from t_ambrel where ab_code=" + e.code), std::to_string(c.area)) << c.typed;
    EXPECT_EQ(db.Scalar("select count(*) from t_area"), c.created ? "4" : "3") << c.typed;
    EXPECT_EQ(frame.sent.front() == N(FN_ITEM_ADD, 3000, c.area), c.created) << c.typed;
  }
  EXPECT_EQ(db.Scalar("select a_name from t_area where a_id=3003"), "地下配电室");
}

TEST_F(DevManageTest, DeviceNumbersPast2999AreReused) {
  PREPARE();
  ASSERT_EQ(db.Execute("update t_ambrel set ab_delflag=1,ab_updatetime='2026-01-02 00:00:00' where ab_id=3;"
                       "insert into t_ambrel (ab_id,ab_name,ab_code,ab_delflag,ab_updatetime) values"
                       " (7,'old',7,1,'2026-01-01 00:00:00')"),
            "");
  FrameNotices frame;
  wtest::AnsweringPrompt prompt;
  auto page = Open(3000);
  struct Case {
    const char* setting;  // AmbrelIDmax
    const char* autoIncrement;
    int expected;  // 0: refused
  } cases[] = {
      {"2999", nullptr, 7},  // the oldest deleted row
      {"100", "3000", 3},    // the database handed out an area's number
      {"2999", nullptr, 0},  // nothing left to reuse
  };
  int code = 700;
  for (const Case& c : cases) {
    folder_.WriteFile("WattloreSE.ini", std::string("[DEV_AREA_ID]\r\nAmbrelIDmax=") + c.setting + "\r\n");
    if (c.autoIncrement) {
      ASSERT_EQ(db.Execute(std::string("alter table t_ambrel auto_increment=") + c.autoIncrement), "");
    }
    prompt.Clear();
    Entry e;
    e.code = std::to_string(++code);
    e.ip = "127.0.0." + std::to_string(code - 650);
    entries_ = {e};
    page->ManagerAreaORDev(3000, 1);
    if (c.expected == 0) {
      EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"Sorry! No device number is free."}));
      EXPECT_EQ(db.Scalar("select count(*) from t_ambrel where ab_code=" + e.code), "0");
      continue;
    }
    EXPECT_EQ(db.Scalar("select concat(ab_id,'|',ab_delflag) from t_ambrel where ab_code=" + e.code),
              std::to_string(c.expected) + "|0")
        << c.setting;
    EXPECT_EQ(db.Scalar("select count(*) from t_ambrel where ab_id>=3000"), "0");
    EXPECT_EQ(devices_.back().ab_id, c.expected);
  }
}

TEST_F(DevManageTest, DeviceDialogChecks) {
  PREPARE();
  wtest::AnsweringPrompt prompt;
  const std::string name64(64, 'N'), han64 = [] {
    std::string s;
    for (int i = 0; i < 64; ++i) s += "机";
    return s;
  }();
  struct Case {
    std::function<void(Entry&)> change;
    const char* message;  // null: accepted
    int cleared = 0;      // the field emptied
    const char* mac = "";  // the stored MAC when accepted
  } cases[] = {
      {[](Entry&) {}, nullptr},
      {[&](Entry& e) { e.name = name64; }, nullptr},
      {[&](Entry& e) { e.name = name64 + "N"; }, "Sorry! The name is too long, Please input again!", CDeviceEditDlg::IDC_NAME},
      {[&](Entry& e) { e.name = han64; }, nullptr},
      {[](Entry& e) { e.name = "   "; }, "The device name can not be vacant!"},
      {[](Entry& e) { e.pwd = std::string(16, 'P'); }, nullptr},
      {[](Entry& e) { e.pwd = std::string(17, 'P'); }, "Sorry! The Word is too long, Please input again!", CDeviceEditDlg::IDC_VERIFY},
      {[](Entry& e) { e.pwd = "密码密码密码"; }, "Sorry! The Word is too long, Please input again!", CDeviceEditDlg::IDC_VERIFY},
      {[](Entry& e) { e.savetime = "0"; }, nullptr},
      {[](Entry& e) { e.savetime = "1"; }, "The time of data saving interval should be 10 minutes at least!"},
      {[](Entry& e) { e.savetime = "9"; }, "The time of data saving interval should be 10 minutes at least!"},
      {[](Entry& e) { e.clock = "19"; }, "Please enter an integer between 20 and 9999."},
      {[](Entry& e) { e.discharge = "0"; }, "Please enter an integer between 1 and 9999."},
      {[](Entry& e) { e.measure = "两小时"; }, "Please enter a number."},
      {[](Entry& e) { e.clock = "1500"; }, nullptr},  // beyond the arrows' range
      {[](Entry& e) { e.ip = "127.0.0.0"; }, "Sorry! The IP address is unlaw! Please input again!"},
      {[](Entry& e) { e.ip = "127.0.0.255"; }, "Sorry! The IP address is unlaw! Please input again!"},
      {[](Entry& e) { e.ip = "127.0.0.254"; }, nullptr},
      {[](Entry& e) { e.ip = "127.0.0.11"; }, "The ambrelIP address has already been used! Please input again!"},
      {[](Entry& e) { e.ip = ""; e.mac = "0-1a-2B-3c-4-5f"; }, nullptr, 0, "00-1A-2B-3C-04-5F"},
      {[](Entry& e) { e.mac = "01-1A-2B-3C-4D-5E"; }, "Sorry! The MAC address is unlaw! Please input again!"},
      {[](Entry& e) { e.mac = "00-1A-2B-3C-4D-5E-6F"; }, "Sorry! The MAC address is unlaw! Please input again!"},
      {[](Entry& e) { e.mac = "00-1A-2B-3C-4D-5Ex"; }, "Sorry! The MAC address is unlaw! Please input again!"},
      {[](Entry& e) { e.mac = "00-1a-2b-3c-4d-5e"; }, "The MAC address has already been used! Please input again!"},
      {[](Entry& e) { e.code = "101"; }, "Sorry! The Device number has already existed!"},
      {[](Entry& e) { e.ip = ""; }, "The MAC address, AmbrelIP address can not be vacant at the same time!"},
      {[](Entry& e) { e.autoIP = true; }, "The MAC address can not be vacant!"},
      {[](Entry& e) { e.area = " "; }, "The area name can not be vacant!"},
      {[&](Entry& e) { e.area = han64 + "区"; }, "Sorry! The name is too long, Please input again!", CDeviceEditDlg::IDC_AREA},
      {[](Entry& e) { e.name = "名'\"\\;--"; e.memo = "备'\"\\;-- x"; e.pwd = "p'\"\\;--"; }, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    ASSERT_EQ(db.Execute("delete from t_ambrel where ab_id>3"), "");
    SignalArray sigs;
    CDeviceEditDlg dlg;
    dlg.m_pDB = &cvx_;
    dlg.m_nAreaID = 3001;
    dlg.m_pSignals = &sigs;
    dlg.OnInitDialog();
    Entry e;
    e.code = std::to_string(800 + n);
    c.change(e);
    Enter(dlg, e);
    prompt.Clear();
    dlg.OnOK();
    const std::string where = "case " + std::to_string(n++);
    if (!c.message) {
      EXPECT_TRUE(prompt.Texts().empty()) << where << ": " << prompt.Texts().front();
      EXPECT_EQ(dlg.result(), QDialog::Accepted) << where;
      EXPECT_EQ(dlg.m_strMac, c.mac) << where;
      EXPECT_EQ(dlg.m_strName, wtxdevmgn::Trim(e.name)) << where;
      EXPECT_EQ(dlg.m_strMemo, e.memo) << where;
      EXPECT_EQ(dlg.m_strPwd, e.pwd) << where;
      continue;
    }
    ASSERT_EQ(prompt.Texts().size(), 1u) << where;
    EXPECT_EQ(prompt.Texts()[0], c.message) << where;
    EXPECT_EQ(dlg.result(), 0) << where;  // still open
    EXPECT_FALSE(dlg.m_bSaved) << where;
    if (c.cleared == CDeviceEditDlg::IDC_AREA) {
      EXPECT_EQ(Ctrl<QComboBox>(&dlg, c.cleared)->currentText(), "") << where;
    } else if (c.cleared) {
      EXPECT_EQ(Ctrl<QLineEdit>(&dlg, c.cleared)->text(), "") << where;
    }
    EXPECT_EQ(db.Scalar("select count(*) from t_area"), "3") << where;
  }
}

TEST_F(DevManageTest, TextsRoundTripAndNoVerifyCodeInTheLog) {
  PREPARE();
  wtest::ChannelCapture capture("Wattlore2004_Client");
  FrameNotices frame;
  wtest::AnsweringPrompt prompt;
  wtest::WatchCapture watch;
  auto page = Open(3001);
  const std::string tricky = "A'B\"C\\D;--E";
  Entry e;
  e.name = "名称" + tricky;
  e.memo = "备注" + tricky;
  e.pwd = "Q'\"\\;--Z9";
  entries_ = {e};
  page->ManagerAreaORDev(3001, 1);
  EXPECT_TRUE(prompt.Texts().empty()) << prompt.Texts().front();
  const std::string id = db.Scalar("select ab_id from t_ambrel where ab_code=501").value_or("0");
  EXPECT_EQ(db.Scalar("select ab_name from t_ambrel where ab_id=" + id), e.name);
  EXPECT_EQ(db.Scalar("select ab_memo from t_ambrel where ab_id=" + id), e.memo);
  EXPECT_EQ(db.Scalar("select ab_pwd from t_ambrel where ab_id=" + id), e.pwd);
  // The edit reads it back as stored.
  Entry same = e;
  entries_ = {same};
  page->ManagerAreaORDev(std::stoi(id), 2);
  EXPECT_EQ(db.Scalar("select concat(ab_name,ab_memo,ab_pwd) from t_ambrel where ab_id=" + id), e.name + e.memo + e.pwd);
  for (const std::string& line : watch.Lines()) EXPECT_EQ(line.find("Q'\"\\;--Z9"), std::string::npos) << line;
  for (const CVxkDataGroup& g : capture.Groups())
    for (int i = 0; i < g.GetSize(); ++i)
      if (g.GetAt(i).GetType() == RD_string) {
        EXPECT_EQ(std::string(g.GetAt(i).Get_string()).find(e.pwd), std::string::npos);
      }
}

TEST_F(DevManageTest, DialogsLoadAndCollapse) {
  PREPARE();
  folder_.WriteFile("HisDefine.ini", "[HisDefine]\r\nhissavetime=15\r\nisEnable=1\r\n");
  folder_.WriteFile("DevExtType.ini", "[DEV_EXT_TYPE]\r\nDevType_0001=1\r\n");
  ASSERT_EQ(db.Execute("update t_ambrel set ab_pwd='K3Y',ab_memo='主机' where ab_id=1;"
                       "insert into t_devsignalparam (ab_id,ab_t_id,s_way,s_type,s_use,s_name) values"
                       " (1,1,2,0,1,'烟感'),(1,1,1,2,1,'风机')"),
            "");
  SignalArray sigs;
  CDeviceEditDlg dlg;
  dlg.m_pDB = &cvx_;
  dlg.m_nMode = CDeviceEditDlg::MODE_EDIT;
  dlg.m_nDevID = 1;
  dlg.m_pSignals = &sigs;
  dlg.OnInitDialog();
  EXPECT_EQ(Ctrl<QComboBox>(&dlg, CDeviceEditDlg::IDC_TYPE)->currentData().toInt(), 10001);
  EXPECT_FALSE(Ctrl<QComboBox>(&dlg, CDeviceEditDlg::IDC_TYPE)->isEnabled());
  EXPECT_EQ(Ctrl<QComboBox>(&dlg, CDeviceEditDlg::IDC_AREA)->currentText(), "一楼机房");
  EXPECT_EQ(Ctrl<QLineEdit>(&dlg, CDeviceEditDlg::IDC_VERIFY)->text(), "K3Y");
  EXPECT_EQ(Ctrl<QLineEdit>(&dlg, CDeviceEditDlg::IDC_VERIFY)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dlg.AddressCtrl()->AddressText(), "127.0.0.11");
  EXPECT_FALSE(Ctrl<QLineEdit>(&dlg, CDeviceEditDlg::IDC_SAVETIME)->isEnabled());  // isEnable=1
  EXPECT_TRUE(Ctrl<QPushButton>(&dlg, CDeviceEditDlg::IDC_SIGNAL)->isHidden());    // no signal_exe
  ASSERT_EQ(sigs.size(), 2u);
  EXPECT_EQ(sigs[0].s_name, "烟感");
  int lo = 0, hi = 0;
  dlg.Spin(CDeviceEditDlg::IDC_CLOCK_SPIN)->GetRange(lo, hi);
  EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(1, 1000));
  // Opens collapsed; Advanced... toggles.
  EXPECT_FALSE(dlg.IsExpanded());
  EXPECT_EQ(dlg.height(), CDeviceEditDlg::kCollapsedHeight);
  const int width = dlg.width();
  dlg.OnAdvanced();
  EXPECT_GT(dlg.height(), CDeviceEditDlg::kCollapsedHeight);
  EXPECT_EQ(dlg.width(), width);
  EXPECT_FALSE(Ctrl(&dlg, CDeviceEditDlg::IDC_GROUP_FULL)->isHidden());
  EXPECT_TRUE(Ctrl(&dlg, CDeviceEditDlg::IDC_GROUP_SHORT)->isHidden());
  dlg.OnAdvanced();
  EXPECT_EQ(dlg.height(), CDeviceEditDlg::kCollapsedHeight);

  // A new device starts from the default verify code and the preset interval.
  CDeviceEditDlg add;
  add.m_pDB = &cvx_;
  add.m_pSignals = &sigs;
  add.OnInitDialog();
  EXPECT_EQ(Ctrl<QLineEdit>(&add, CDeviceEditDlg::IDC_VERIFY)->text(), "MAPLEKIT");
  EXPECT_EQ(Ctrl<QLineEdit>(&add, CDeviceEditDlg::IDC_SAVETIME)->text(), "15");

  // The signal dialog shows the stored set and rebuilds the alarm texts on OK.
  CSignalParamDlg sig;
  sig.m_pSignals = &sigs;
  sig.OnInitDialog();
  EXPECT_TRUE(sig.Check(3)->isChecked());
  EXPECT_EQ(sig.Name(3)->text(), "烟感");
  EXPECT_TRUE(sig.Name(3)->isEnabled());
  EXPECT_FALSE(sig.Name(2)->isEnabled());
  sig.OnOK();
  ASSERT_EQ(sigs.size(), 6u);
  EXPECT_EQ(sigs[0].s_warn, "烟感 alarm");
  EXPECT_EQ(sigs[0].s_cancelwarn, "烟感 natural");
  EXPECT_EQ(sigs[0].p_id, 36737);
}

TEST_F(DevManageTest, Screenshots) {
  folder_.WriteFile("chinese.lng",
                    "|Add||添加|\r\n|Save||保存|\r\n|Cancel||取消|\r\n|Area name:||区域名称:|\r\n|Remark:||备注:|\r\n"
                    "|Add Area||添加区域|\r\n|Modify Area||修改区域|\r\n|Cortrol signal 1||控制信号1|\r\n"
                    "|Cortrol signal 2||控制信号2|\r\n|Warn signal 1||告警信号1|\r\n|Warn signal 2||告警信号2|\r\n"
                    "|Warn signal 3||告警信号3|\r\n|Warn signal 4||告警信号4|\r\n");
  ASSERT_EQ(SetLocalLang("chinese"), 1);
  folder_.WriteFile("WattloreSE.ini", "[envi_signal]\r\nsignal_exe=1\r\n");
  PREPARE();
  ASSERT_EQ(db.Execute("update t_ambrel set ab_memo='一楼机房东侧, 主供电',ab_pwd='MAPLEKIT',ab_clock=30,"
                       "ab_dischargetime=2.5,ab_measurement=20,ab_savetime=10 where ab_id=1;"
                       "update t_area set a_memo='一楼东侧, 含配电柜' where a_id=3001;"
                       "insert into t_devsignalparam (ab_id,ab_t_id,s_way,s_type,s_use,s_name) values"
                       " (1,1,1,0,1,'烟感'),(1,1,3,0,1,'门磁'),(1,1,2,2,1,'警铃')"),
            "");
  {
    CAreaEditDlg dlg;
    dlg.m_pDB = &cvx_;
    dlg.m_nMode = CAreaEditDlg::MODE_EDIT;
    dlg.m_nAreaID = 3001;
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(Ctrl<QLineEdit>(&dlg, CAreaEditDlg::IDC_NAME)->text(), "一楼机房");
    EXPECT_TRUE(wtest::SaveScreenshot(dlg, "AreaEditDlg"));
  }
  SignalArray sigs;
  CDeviceEditDlg dlg;
  dlg.m_pDB = &cvx_;
  dlg.m_nMode = CDeviceEditDlg::MODE_EDIT;
  dlg.m_nDevID = 1;
  dlg.m_pSignals = &sigs;
  dlg.show();
  QApplication::processEvents();
  EXPECT_EQ(Ctrl<QLineEdit>(&dlg, CDeviceEditDlg::IDC_NAME)->text(), "主机UPS");
  EXPECT_TRUE(Ctrl(&dlg, CDeviceEditDlg::IDC_GROUP_FULL)->isHidden());
  EXPECT_TRUE(wtest::SaveScreenshot(dlg, "DeviceEditDlg"));
  dlg.OnAdvanced();
  QApplication::processEvents();
  EXPECT_TRUE(wtest::SaveScreenshot(dlg, "DeviceEditDlgExpanded"));
  CSignalParamDlg sig;
  sig.m_pSignals = &sigs;
  sig.show();
  QApplication::processEvents();
  EXPECT_TRUE(sig.Check(4)->isChecked());  // input 3
  EXPECT_TRUE(wtest::SaveScreenshot(sig, "SignalParamDlg"));
  SetLocalLang("");
}

// The real adapter link on the monitor's channel polls the added device with its verify
// code, and stops once it is deleted.
TEST_F(DevManageTest, AdapterLinkPollsTheAddedDeviceUntilItIsDeleted) {
  PREPARE();
  wtest::SimAdapter sim("127.0.0.31");
  ASSERT_EQ(sim.Address(), "127.0.0.31");
  const uint16_t linkPort = wtest::FreeLoopbackPort(SOCK_DGRAM);
  folder_.WriteFile("WattloreSE.ini", "[BASE]\r\nPort=" + std::to_string(linkPort) + "\r\n");
  ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "ServiceMsgName", "Wattlore2004_Client"));
  netcomm::NetCommTiming timing;
  timing.startWaitMs = timing.rebindWaitMs = timing.pacingMs = 0;
  timing.pollThread = false;
  CVxNetComm link;
  NetCommTestAccess::SetTiming(link, timing);
  ASSERT_EQ(link.Run(), 1);
  ASSERT_EQ(link.SetReceiveSockt(), 1);
  FrameNotices frame;
  wtest::AnsweringPrompt prompt;
  auto page = Open(3001);
  Entry e;
  e.ip = "127.0.0.31";
  e.pwd = "MK7Q2";
  entries_ = {e};
  // The adapter's port is the hidden field's (7001 unless stored otherwise).
  wtxdevmgn::ModalRunner answer = [&](QDialog& d) {
    auto& dev = dynamic_cast<CDeviceEditDlg&>(d);
    dev.OnInitDialog();
    Enter(dev, e);
    Ctrl<QLineEdit>(&dev, CDeviceEditDlg::IDC_PORT)->setText(QString::number(sim.Port()));
    dev.OnOK();
    return dev.result();
  };
  wtxdevmgn::SetModalRunner(answer);
  page->ManagerAreaORDev(3001, 1);
  const int number = std::stoi(db.Scalar("select ab_id from t_ambrel where ab_code=501").value_or("0"));
  ASSERT_GT(number, 0);
  ASSERT_TRUE(sim.WaitReceived(2));
  for (const wtest::SimDatagram& d : sim.Received()) {
    const NET_COMM_PDU_HEAD h = d.Pdu().Head();
    EXPECT_EQ(h.PduHeadEx.SrcAddr, number);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.PduHeadEx.Password)), "MK7Q2");
  }
  auto known = [&] {
    for (const auto& entry : NetCommTestAccess::Process(link)->Table())
      if (entry.ab_id == number) return true;
    return false;
  };
  ASSERT_TRUE(known());
  page->ManagerAreaORDev(number, 3);
  ASSERT_TRUE(wtest::WaitFor([&] { return !known(); }));
  // A second device at the same adapter shows when a poll round has gone out.
  e.code = "502";
  page->ManagerAreaORDev(3001, 1);
  const int second = std::stoi(db.Scalar("select ab_id from t_ambrel where ab_code=502").value_or("0"));
  ASSERT_GT(second, 0);
  auto queriesSince = [&](size_t from, int dev) {
    const std::vector<wtest::SimDatagram> got = sim.Received();
    size_t n = 0;
    for (size_t i = from; i < got.size(); ++i) n += got[i].Pdu().Head().PduHeadEx.SrcAddr == dev;
    return n;
  };
  ASSERT_TRUE(wtest::WaitFor([&] { return queriesSince(0, second) >= 2; }));
  const size_t before = sim.ReceivedCount();
  ASSERT_TRUE(NetCommTestAccess::RunCycle(link));
  ASSERT_TRUE(wtest::WaitFor([&] { return queriesSince(before, second) >= 1; }));
  EXPECT_EQ(queriesSince(before, number), 0u);
}

}  // namespace

// A confirmation on the event page reaches the real alarm action module on the
// installation's one channel and ends the repeats of that alarm.
#include <QDateEdit>
#include <QTreeWidget>

#include "HisEventDlg.h"
#include "RepairMemoDlg.h"
#include "VxDB.h"
#include "VxGUI/Prompt.h"
#include "VxPlatform/Registry.h"
#include "WarnActTestSupport.h"

namespace warntest {
namespace {

using ConfirmEndToEnd = ModuleTest;

TEST_F(ConfirmEndToEnd, ConfirmingOnThePageStopsTheRepeats) {
  // The installation names both channels alike: the monitor's notices reach the service.
  ASSERT_TRUE(vxp::reg::WriteString(vxp::reg::kSuiteKey, "ClientMsgName", channel_));
  vxp::ini::WriteString(folder_.File("WattloreSE.ini"), "BASE", "IsNetSend", "1");
  // Mains failure of UPS-A repeats every minute without end.
  ASSERT_EQ(Sql("UPDATE t_warndefine SET wd_warntime = 0, wd_spacetime = 1 WHERE wd_index = 1;"
                "INSERT INTO t_eventlist (ab_id, wd_id, el_value, el_time) VALUES (1, 6, 1, '2026-12-20 08:00:00')"),
            "");
  Start();
  ASSERT_TRUE(WarnActTestAccess::HasNet(*engine_));
  Send(One(1, 6, 1));
  ASSERT_TRUE(wtest::WaitFor([&] { return rec_->Net().size() == 1; }));
  engine_->Scheduler()->RepeatPass();  // a minute: repeated
  ASSERT_TRUE(wtest::WaitFor([&] { return rec_->Net().size() == 2; }));

  auto server = wtest::FindTestDatabase();
  ASSERT_TRUE(server);
  CVxDB db;
  ASSERT_TRUE(db.Connect(db_->Name().c_str(), server->Server().c_str(), server->user.c_str(), server->password.c_str()));
  AreaArray areas{{3001, "Server room", 3000, 100, ""}};
  tag_simdev_info ups;
  ups.ab_id = 1;
  ups.ab_name = "UPS-A";
  ups.a_id = 3001;
  ups.ab_t_id = 1;
  DeviceArray devices{ups};
  CHisEventDlg page;
  page.SetDB(&db);
  page.SetInfo(0, &areas, &devices);
  page.OnInitDialog();
  page.StartPicker()->setDate(QDate(2026, 12, 18));
  page.EndPicker()->setDate(QDate(2026, 12, 22));
  page.ShowDlgWindow(1, 5, 7);
  ASSERT_EQ(page.List()->topLevelItemCount(), 1);
  page.List()->topLevelItem(0)->setSelected(true);
  page.runMemo = [](CRepairMemoDlg& dlg) {
    dlg.OnOK();
    return IDOK;
  };
  const int before = WarnActTestAccess::Handled(*engine_);
  ASSERT_EQ(page.DoOperate(CHisEventDlg::IDC_BUTTON_AFFIRM), 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return WarnActTestAccess::Handled(*engine_) > before; }));
  EXPECT_FALSE(engine_->Scheduler()->GetEntry(1, 6));
  engine_->Scheduler()->RepeatPass();
  engine_->Scheduler()->RepeatPass();
  EXPECT_EQ(rec_->Net().size(), 2u);
}

}  // namespace
}  // namespace warntest

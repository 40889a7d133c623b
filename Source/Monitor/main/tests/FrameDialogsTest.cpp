#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "CommandRig.h"
#include "LoginDlg.h"
#include "MonitorIds.h"
#include "MonitorResources.h"

namespace {

class FrameDialogsTest : public mtest::CommandTest {
 protected:
  void Spin() { wtest::SpinUntil([] { return false; }, 30); }
  static void Close(QDialog* dlg) { dlg->reject(); }
};

TEST_F(FrameDialogsTest, DialogsThatChangeTheSystemWaitForALogin) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  WriteSettings(server, db.Name());
  ASSERT_EQ(db.Execute("update t_user set u_password='" + EncodePassword("s3cret") + "' where u_id=1"), "");
  TakeServiceMark();
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  prompt.Clear();  // the boxes of the seeded plug-ins, which the test folder lacks
  QAction* login = monitor::FindAction(frame.menuBar()->actions(), ID_SYS_LOGIN);
  ASSERT_NE(login, nullptr);

  for (UINT id : {ID_SYS_PASSWORD, ID_CLIENT_CRISIS, ID_SERVER_CRISIS}) {
    WhenModal(Close);
    EXPECT_TRUE(frame.OnCommand(id, 0));
    Spin();
  }
  EXPECT_EQ(met, std::vector<std::string>(3, ""));

  met.clear();
  WhenModal([](QDialog* dlg) {
    dlg->findChild<QLineEdit*>(QString::number(CLoginDlg::IDC_PASSWORD))->setText("s3cret");
    dlg->findChild<QPushButton*>(QString::number(IDOK))->click();
  });
  frame.OnCommand(ID_SYS_LOGIN, 0);
  EXPECT_EQ(frame.CurrentUser(), 1);
  EXPECT_EQ(login->text(), "logout");
  for (UINT id : {ID_SYS_PASSWORD, ID_CLIENT_CRISIS, ID_SERVER_CRISIS}) {
    WhenModal(Close);
    frame.OnCommand(id, 0);
  }
  EXPECT_EQ(met, (std::vector<std::string>{"159", "161", "175", "133"}));

  // Logging out asks first.
  prompt.Answer(IDCANCEL);
  frame.OnCommand(ID_SYS_LOGIN, 0);
  EXPECT_EQ(frame.CurrentUser(), 1);
  prompt.Answer(IDOK);
  frame.OnCommand(ID_SYS_LOGIN, 0);
  EXPECT_EQ(frame.CurrentUser(), 0);
  EXPECT_EQ(login->text(), "Logging in");
  ASSERT_EQ(prompt.Boxes().size(), 2u);
  EXPECT_EQ(prompt.Boxes()[0].text, "Are you sure to log out the administration?");
  EXPECT_EQ(prompt.Boxes()[0].caption, "system information");
}

}  // namespace

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LoginDlg.h"
#include "MonitorFixture.h"
#include "VxDB.h"
#include "WattloreTesting/Screenshot.h"
#include "WattloreTesting/WatchCapture.h"

namespace {

const char* kTooLong = "Sorry! The password is too long, Please input again!";
const char* kWrong = "Sorry! The password is error! Please input again!";
const char* kNoRight = "Sorry! You have no right to logging in";

TEST(EncodePassword, DigestsTheZeroPaddedBytes) {
  struct {
    std::string password, digest;
  } cases[] = {{"", "3b5d3c7d207e37dceeedd301e35e2e58"},
               {"admin", "5d825b378af568dd1f07d11a4c9ccc4f"},
               // A format directive is hashed as typed.
               {"%s%n", EncodePassword(std::string("%s%n", 4))}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(EncodePassword(c.password), c.digest);
  }
  EXPECT_NE(EncodePassword("%s%n"), EncodePassword("%%s%%n"));
  EXPECT_NE(EncodePassword("Admin"), EncodePassword("admin"));
  // Only the first 64 bytes count.
  EXPECT_EQ(EncodePassword(std::string(64, 'x')), EncodePassword(std::string(64, 'x') + "tail"));
  EXPECT_NE(EncodePassword(std::string(63, 'x')), EncodePassword(std::string(64, 'x')));
}

class LoginDlgTest : public mtest::MonitorTest {
 protected:
  void Connect(const wtest::TestDatabase& server, const std::string& name) {
    ASSERT_TRUE(m_db.Connect(name.c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()));
  }
  static void SetPassword(wtest::SchemaDatabase& db, int user, const std::string& password) {
    ASSERT_EQ(db.Execute("update t_user set u_password='" + EncodePassword(password) +
                         "' where u_id=" + std::to_string(user)),
              "");
  }
  static QLineEdit* Edit(QWidget& dlg, int id) { return dlg.findChild<QLineEdit*>(QString::number(id)); }
  // Types the password and presses OK.
  void Try(CLoginDlg& dlg, const std::string& password) {
    Edit(dlg, CLoginDlg::IDC_PASSWORD)->setText(QString::fromStdString(password));
    dlg.OnOK();
  }
  // The login dialog with the frame's connection: 1 for OK, 0 for Cancel, -1 still open.
  int Outcome(const CLoginDlg& dlg) { return dlg.result() == QDialog::Accepted ? 1 : dlg.isVisible() ? -1 : 0; }
  bool Login(const std::string& password) {
    CLoginDlg dlg;
    dlg.m_pDB = &m_db;
    dlg.show();
    Try(dlg, password);
    return dlg.result() == QDialog::Accepted;
  }

  CVxDB m_db;
};

TEST_F(LoginDlgTest, ChecksPasswordsOfUpToFifteenCharacters) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  const std::string fifteen = "abcdefghijklmn1", sixteen = "abcdefghijklmn12", chinese = "管理员密码管理员密码管理员密码";
  struct {
    const char* name;
    std::string stored, typed;
    bool accepted;
    std::vector<std::string> boxes;
    int tries;
  } cases[] = {
      {"15 characters", fifteen, fifteen, true, {}, 0},
      {"16 characters", sixteen, sixteen, false, {kTooLong}, 0},
      {"15 Chinese characters", chinese, chinese, true, {}, 0},
      {"16 Chinese characters", chinese + "码", chinese + "码", false, {kTooLong}, 0},
      {"percent and quotes", "50%'ab\"%s", "50%'ab\"%s", true, {}, 0},
      {"empty", "", "", true, {}, 0},
      {"wrong case", "Secret", "secret", false, {kWrong}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetPassword(db, 1, c.stored);
    prompt.Clear();
    CLoginDlg dlg;
    dlg.m_pDB = &m_db;
    dlg.show();
    Try(dlg, c.typed);
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(dlg.m_nUserID, c.accepted ? 1 : 0);
    EXPECT_EQ(prompt.Texts(), c.boxes);
    EXPECT_EQ(dlg.FailedTries(), c.tries);
    if (!c.accepted) {
      EXPECT_TRUE(dlg.isVisible());
      EXPECT_TRUE(Edit(dlg, CLoginDlg::IDC_PASSWORD)->text().isEmpty());
    }
    if (c.boxes == std::vector<std::string>{kTooLong}) {
      EXPECT_EQ(prompt.Boxes()[0].caption, "system information");
      EXPECT_EQ(prompt.Boxes()[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
    }
  }
}

TEST_F(LoginDlgTest, ThreeWrongPasswordsCloseTheDialogAndReopeningGivesThreeMore) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  SetPassword(db, 1, "right");
  CLoginDlg dlg;
  dlg.m_pDB = &m_db;
  dlg.show();
  Try(dlg, "wrong1");
  Try(dlg, std::string(16, 'x'));  // too long: not a try
  Try(dlg, "wrong2");
  EXPECT_EQ(Outcome(dlg), -1);
  Try(dlg, "wrong3");
  EXPECT_EQ(Outcome(dlg), 0);
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{kWrong, kTooLong, kWrong, kNoRight}));
  EXPECT_EQ(dlg.m_nUserID, 0);

  prompt.Clear();
  dlg.show();
  Try(dlg, "wrong1");
  Try(dlg, "wrong2");
  Try(dlg, "right");
  EXPECT_EQ(Outcome(dlg), 1);
  EXPECT_EQ(dlg.m_nUserID, 1);
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{kWrong, kWrong}));
}

TEST_F(LoginDlgTest, DatabaseFailureKeepsTheDialogOpenAndShowsNoDigest) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  ASSERT_EQ(db.Execute("drop table t_user"), "");
  wtest::WatchCapture watch;
  CLoginDlg dlg;
  dlg.m_pDB = &m_db;
  dlg.show();
  for (int i = 0; i < 4; ++i) Try(dlg, "admin");
  EXPECT_EQ(Outcome(dlg), -1);
  EXPECT_EQ(dlg.FailedTries(), 0);
  ASSERT_EQ(prompt.Boxes().size(), 4u);
  EXPECT_EQ(prompt.Texts()[0],
            "m_pDB->Open(select u_id  from t_user where u_name='admin' and u_password='***')--->Fail!");
  const std::string digest = EncodePassword("admin");
  for (const auto& line : watch.Lines()) EXPECT_EQ(line.find(digest), std::string::npos) << line;
  // Without a connection object it is the same failure.
  CLoginDlg unconnected;
  unconnected.show();
  Try(unconnected, "admin");
  EXPECT_EQ(Outcome(unconnected), -1);
}

class ModifyPwdDlgTest : public LoginDlgTest {
 protected:
  // Old, new and confirmation typed, then Save.
  void Save(CModifyPwdDlg& dlg, const std::string& old, const std::string& fresh, const std::string& confirm) {
    Edit(dlg, CModifyPwdDlg::IDC_OLD)->setText(QString::fromStdString(old));
    Edit(dlg, CModifyPwdDlg::IDC_NEW)->setText(QString::fromStdString(fresh));
    Edit(dlg, CModifyPwdDlg::IDC_CONFIRM)->setText(QString::fromStdString(confirm));
    dlg.OnOK();
  }
};

TEST_F(ModifyPwdDlgTest, RefusesWhatCannotBeSavedAndKeepsTheDialogOpen) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  SetPassword(db, 1, "old");
  const std::string l16(16, 'a');
  struct {
    const char* name;
    std::string old, fresh, confirm;
    const char* box;
    int cleared;  // the field cleared, 0 none
  } cases[] = {
      {"old and new too long", l16, l16, "x", kTooLong, CModifyPwdDlg::IDC_OLD},
      {"new too long", "old", l16, l16, kTooLong, CModifyPwdDlg::IDC_NEW},
      {"confirmation too long", "old", "new", l16, kTooLong, CModifyPwdDlg::IDC_CONFIRM},
      {"confirmation differs in case", "old", "New", "new", "The new password and the confirmed password differ!", 0},
      {"wrong old password", "Old", "new", "new", "Sorry! The old password that you input is error!", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompt.Clear();
    CModifyPwdDlg dlg;
    dlg.SetUser(1, &m_db);
    dlg.show();
    Save(dlg, c.old, c.fresh, c.confirm);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(prompt.Texts(), std::vector<std::string>{c.box});
    EXPECT_EQ(prompt.Boxes().at(0).caption, "system information");
    for (int id : {CModifyPwdDlg::IDC_OLD, CModifyPwdDlg::IDC_NEW, CModifyPwdDlg::IDC_CONFIRM})
      EXPECT_EQ(Edit(dlg, id)->text().isEmpty(), id == c.cleared) << id;
  }
  EXPECT_EQ(db.Scalar("select u_password from t_user where u_id=1"), EncodePassword("old"));
  EXPECT_EQ(db.Scalar("select count(*) from t_systemlog"), "0");
}

TEST_F(ModifyPwdDlgTest, ChangedPasswordReplacesTheOldOneAndIsLogged) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  Connect(server, db.Name());
  SetPassword(db, 1, "old'pw");
  CModifyPwdDlg dlg;
  dlg.SetUser(1, &m_db);
  dlg.show();
  Save(dlg, "old'pw", "新密码%d", "新密码%d");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(prompt.Texts(),
            std::vector<std::string>{"Congratulations! succeed Revamp password !\r\n Please retain the new password!"});
  EXPECT_EQ(db.Scalar("select count(*) from t_systemlog where sl_objectid=0 and u_id=1 and sl_memo='modify password'"),
            "1");
  prompt.Clear();
  EXPECT_FALSE(Login("old'pw"));
  EXPECT_TRUE(Login("新密码%d"));
}

TEST_F(ModifyPwdDlgTest, DatabaseFailuresAreLoggedWithoutTheDigest) {
  WTEST_REQUIRE_DATABASE(server);
  const std::string digests[] = {EncodePassword("old"), EncodePassword("new")};
  struct {
    const char* name;
    const char* sabotage;
    const char* line;
  } cases[] = {
      {"query", "drop table t_user",
       "open SQL fail:SQL=select u_id  from t_user where u_id=1 and u_password='***' "},
      // The query may still read the row, but the update is refused.
      {"update", "create table t_user_ro as select * from t_user; drop table t_user; create view t_user as select * from t_user_ro union all select * from t_user_ro",
       "ExecuteSQL SQL fail:SQL=update t_user set u_password='***' where u_id=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wtest::SchemaDatabase fresh(server);
    ASSERT_EQ(fresh.Error(), "");
    CVxDB conn;
    ASSERT_TRUE(conn.Connect(fresh.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str()));
    ASSERT_EQ(fresh.Execute("update t_user set u_password='" + digests[0] + "' where u_id=1"), "");
    ASSERT_EQ(fresh.Execute(c.sabotage), "");
    wtest::WatchCapture watch;
    prompt.Clear();
    CModifyPwdDlg dlg;
    dlg.SetUser(1, &conn);
    dlg.show();
    Save(dlg, "old", "new", "new");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(prompt.Texts().empty());
    EXPECT_TRUE(watch.Contains(c.line));
    for (const auto& line : watch.Lines())
      for (const auto& d : digests) EXPECT_EQ(line.find(d), std::string::npos) << line;
  }
}

TEST_F(LoginDlgTest, Screenshots) {
  CLoginDlg login;
  Edit(login, CLoginDlg::IDC_PASSWORD)->setText("admin");
  EXPECT_TRUE(wtest::SaveScreenshot(login, "LoginDlg"));
  CModifyPwdDlg modify;
  for (int id : {CModifyPwdDlg::IDC_OLD, CModifyPwdDlg::IDC_NEW, CModifyPwdDlg::IDC_CONFIRM})
    Edit(modify, id)->setText("secret12");
  EXPECT_TRUE(wtest::SaveScreenshot(modify, "ModifyPwdDlg"));
}

}  // namespace

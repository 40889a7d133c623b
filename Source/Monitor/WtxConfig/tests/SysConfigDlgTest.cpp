// The settings dialog: what it loads, what it writes and what it announces.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <filesystem>

#include "BasicPage.h"
#include "ConfigRig.h"
#include "VxSecret/VxSecret.h"

using namespace cfgtest;
using wtxconfig::Ctrl;

namespace {

std::string Replace(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [from, to] : edits) {
    size_t at = text.find(from + "\n");
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// The file with each protected password line checked against its clear value and
// written as "<key>=<protected>".
std::string MaskSecrets(std::string text, const std::vector<std::pair<std::string, std::string>>& secrets) {
  for (const auto& [key, clear] : secrets) {
    const std::string head = "\n" + key + "=";
    size_t at = text.find(head);
    if (at == std::string::npos) {
      ADD_FAILURE() << key << " missing";
      continue;
    }
    size_t from = at + head.size(), end = text.find('\n', from);
    const std::string stored = text.substr(from, end - from);
    EXPECT_TRUE(IsProtectedSecret(stored)) << key << "=" << stored;
    EXPECT_EQ(UnprotectSecret(stored).value_or("?"), clear) << key;
    text.replace(from, end - from, "<protected>");
  }
  return text;
}

void SetText(QWidget* page, int id, const char* text) { Ctrl<QLineEdit>(page, id)->setText(QString::fromUtf8(text)); }

void ChooseCom(CPagerPage* page, int com) {
  auto* combo = Ctrl<QComboBox>(page, CPagerPage::IDC_COMBO_COM);
  combo->setCurrentIndex(combo->findData(com));
  page->OnSelchangeCom();
}

}  // namespace

TEST_F(ConfigTest, SaveWritesEveryKeyAndAnnouncesTheChangesInOrder) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  auto dlg = Open();
  ASSERT_NE(dlg->m_pBasicPage, nullptr);
  // Each page as the operator reaches it, through its tab.
  dlg->m_tab->setCurrentIndex(1);
  Ctrl<QCheckBox>(dlg->m_pPagerPage, CPagerPage::IDC_CHECK_ENABLE)->click();
  ChooseCom(dlg->m_pPagerPage, 3);
  dlg->m_tab->setCurrentIndex(2);
  Ctrl<QCheckBox>(dlg->m_pSmsPage, CSmsPage::IDC_CHECK_ENABLE)->click();
  SetText(dlg->m_pSmsPage, CSmsPage::IDC_EDIT_USER, "alarm2");
  dlg->m_tab->setCurrentIndex(4);
  SetText(dlg->m_pEmailPage, CEmailPage::IDC_EDIT_SMTP, "smtp.example.invalid");
  dlg->m_tab->setCurrentIndex(0);
  Ctrl<QCheckBox>(dlg->m_pBasicPage, CBasicPage::IDC_CHECK_SOUND)->click();
  SetText(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_PORT, "7101");

  dlg->OnOK();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_TRUE(prompt_.Boxes().empty());

  const std::string want = Replace(kFixtureIni, {{"IsSound=1", "IsSound=0"},
                                                 {"Port=7001", "Port=7101"},
                                                 {"IsBp=0", "IsBp=1"},
                                                 {"BpCom=1", "BpCom=3"},
                                                 {"IsSms=0", "IsSms=1"},
                                                 {"LoginUser=alarm", "LoginUser=alarm2"},
                                                 {"LoginPass=gatepass", "LoginPass=<protected>"},
                                                 {"Smtp=mail.example.invalid", "Smtp=smtp.example.invalid"},
                                                 {"Pass=mailpass", "Pass=<protected>"}});
  const std::string file = Ini();
  EXPECT_EQ(MaskSecrets(file, {{"LoginPass", "gatepass"}, {"Pass", "mailpass"}}), want);

  auto groups = Settle();
  ASSERT_EQ(groups.size(), 1u);
  const std::string S = "*";
  ExpectGroup(groups[0], {{N(0x1027), RD_int, "3"},
                          {N(0x103D), RD_int, "1"},
                          {N(0x1023), RD_int, "1"},
                          {N(0x1029), RD_int, "2"},
                          {N(0x102A), RD_int, "9600"},
                          {N(0x102B), RD_string, "+8613800100500"},
                          {N(0x1028), RD_int, "1"},
                          {N(0x1030), RD_string, "sms.example.invalid/send"},
                          {N(0x1031), RD_string, "alarm2"},
                          {N(0x1032), RD_string, S},
                          {N(0x103E), RD_int, "0"},
                          {N(0x1033), RD_string, ""},
                          {N(0x103C), RD_int, "1"},
                          {N(0x1024), RD_int, "1"},
                          {N(0x1034), RD_string, "smtp.example.invalid"},
                          {N(0x1035), RD_string, "ups@example.invalid"},
                          {N(0x1037), RD_string, "ups"},
                          {N(0x1038), RD_string, S},
                          {N(0x1036), RD_int, "1"},
                          {N(0x103B), RD_int, "1"},
                          {N(0x1021), RD_int, "0"},
                          {N(0x103F), RD_int, "7101"}});
  // The passwords travel in the form the file holds.
  for (const char* key : {"LoginPass", "Pass"}) {
    const UINT code = std::string(key) == "Pass" ? 0x1038 : 0x1032;
    const char* item = groups[0][N(code)].Get_string();
    const std::string sent = item ? item : "";
    EXPECT_TRUE(IsProtectedSecret(sent)) << key;
    EXPECT_NE(file.find(std::string("\n") + key + "=" + sent + "\n"), std::string::npos) << key;
  }
  EXPECT_TRUE(frame_.empty());
}

TEST_F(ConfigTest, OkAnnouncesOnlyWhatTheSettingsCallFor) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> ini;
    std::function<void(CSysConfigDlg&)> change;
    std::vector<Item> group;  // empty: no group at all
    std::vector<FrameMessage> frame;
  };
  const Case cases[] = {
      {"nothing changed, every channel off", {{"IsEmail=1", "IsEmail=0"}}, nullptr, {}, {}},
      {"pager on", {{"IsEmail=1", "IsEmail=0"}, {"IsBp=0", "IsBp=1"}}, nullptr, {{N(0x1027), RD_int, "1"}}, {}},
      {"voice on", {{"IsEmail=1", "IsEmail=0"}, {"IsVoice=0", "IsVoice=1"}}, nullptr, {{N(0x1039), RD_int, "1"}}, {}},
      {"server port only",
       {{"IsEmail=1", "IsEmail=0"}},
       [](CSysConfigDlg& d) { SetText(d.m_pBasicPage, CBasicPage::IDC_EDIT_SERVE_PORT, "7102"); },
       {},
       {{1912, 0x200000, 7102}}},
      {"client port only",
       {{"IsEmail=1", "IsEmail=0"}},
       [](CSysConfigDlg& d) { SetText(d.m_pBasicPage, CBasicPage::IDC_EDIT_CLIENT_PORT, "7203"); },
       {},
       {{1912, 0x210000, 7203}}},
      {"pop-up window off",
       {{"IsEmail=1", "IsEmail=0"}},
       [](CSysConfigDlg& d) { Ctrl<QCheckBox>(d.m_pBasicPage, CBasicPage::IDC_CHECK_WARNWND)->click(); },
       {{N(0x1020), RD_int, "0"}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.WriteFile("WattloreSE.ini", Replace(kFixtureIni, c.ini));
    frame_.clear();
    auto dlg = Open();
    ASSERT_NE(dlg->m_pBasicPage, nullptr);
    if (c.change) c.change(*dlg);
    dlg->OnOK();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    auto groups = Settle();
    if (c.group.empty()) {
      EXPECT_TRUE(groups.empty());
    } else {
      ASSERT_EQ(groups.size(), 1u);
      ExpectGroup(groups[0], c.group);
    }
    ASSERT_EQ(frame_.size(), c.frame.size());
    for (size_t i = 0; i < c.frame.size(); ++i) {
      EXPECT_EQ(frame_[i].msg, c.frame[i].msg);
      EXPECT_EQ(frame_[i].w, c.frame[i].w);
      EXPECT_EQ(frame_[i].l, c.frame[i].l);
    }
  }
}

TEST_F(ConfigTest, BadInputKeepsTheDialogOpenAndWritesNothing) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  const std::string same = "The com port com setted can not be the same!";
  const std::string range = "Please enter an integer between 1 and 65535.";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> ini;
    const char *port, *serve, *client, *limit;
    std::string box;
  };
  const Case cases[] = {
      {"server port is the adapters' port", {}, "7001", "7001", "7003", "20", same},
      {"client port is the adapters' port", {}, "7001", "7002", "7001", "20", same},
      {"client port is the server port", {}, "7001", "7002", "7002", "20", same},
      {"all three equal", {}, "7003", "7003", "7003", "20", same},
      {"port 0", {}, "0", "7002", "7003", "20", range},
      {"port 65536", {}, "7001", "65536", "7003", "20", range},
      {"port not a number", {}, "7001", "7002", "x7003", "20", "Please enter an integer."},
      {"limit not a number", {}, "7001", "7002", "7003", "abc", "Please enter a number."},
      {"pager and gateway SMS on one port",
       {{"IsBp=0", "IsBp=1"}, {"BpCom=1", "BpCom=2"}, {"IsSms=0", "IsSms=1"}},
       "7001", "7002", "7003", "20", "Communication port has already been used!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Replace(kFixtureIni, c.ini);
    folder_.WriteFile("WattloreSE.ini", before);
    prompt_.Clear();
    auto dlg = Open();
    ASSERT_NE(dlg->m_pBasicPage, nullptr);
    SetText(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_PORT, c.port);
    SetText(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_SERVE_PORT, c.serve);
    SetText(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_CLIENT_PORT, c.client);
    SetText(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_HUMI_LOW, c.limit);
    dlg->OnOK();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_NE(dlg->m_pBasicPage, nullptr);
    ASSERT_EQ(prompt_.Texts().size(), 1u);
    EXPECT_EQ(prompt_.Texts()[0], c.box);
    EXPECT_EQ(Ini(), before);
    EXPECT_TRUE(Settle().empty());
    EXPECT_TRUE(frame_.empty());
    EXPECT_EQ(db.Scalar("select wc_value1 from t_warncond where wd_id=991 limit 1").value_or(""), "1000");
  }
}

TEST_F(ConfigTest, AChangedLimitIsWrittenToBothDefinitionsAndAnnounced) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  auto dlg = Open();
  ASSERT_NE(dlg->m_pBasicPage, nullptr);
  EXPECT_EQ(Ctrl<QLineEdit>(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_HUMI_LOW)->text(), "10");
  EXPECT_EQ(Ctrl<QLineEdit>(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_TEMP_HIGH)->text(), "40");
  SetText(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_HUMI_LOW, "25");
  dlg->OnOK();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  for (int define : {991, 961})
    EXPECT_EQ(db.Scalar("select group_concat(distinct wc_value1) from t_warncond where wd_id=" + std::to_string(define)),
              "2500")
        << define;
  EXPECT_EQ(db.Scalar("select group_concat(distinct wc_value1) from t_warncond where wd_id=993"), "9000");
  auto groups = Settle();
  ASSERT_EQ(groups.size(), 1u);
  ExpectGroup(groups[0], {{N(0x1034), RD_string, "*"}, {N(0x1035), RD_string, "*"}, {N(0x1037), RD_string, "*"},
                          {N(0x1038), RD_string, "*"}, {N(0x1036), RD_int, "1"},   {N(0x1062), RD_float, "2500.0"}});
}

TEST_F(ConfigTest, ALimitWhoseSecondUpdateFailsIsNotAnnounced) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  ASSERT_EQ(db.Execute("alter table t_warncond add constraint no_high check (wd_id <> 961 or wc_value1 < 2000)"), "");
  folder_.WriteFile("WattloreSE.ini", Replace(kFixtureIni, {{"IsEmail=1", "IsEmail=0"}}));
  auto dlg = Open();
  ASSERT_NE(dlg->m_pBasicPage, nullptr);
  SetText(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_HUMI_LOW, "25");
  SetText(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_TEMP_LOW, "-5");
  dlg->OnOK();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  ASSERT_EQ(prompt_.Texts().size(), 1u);
  EXPECT_EQ(prompt_.Texts()[0], "ExecuteSQL update t_warncond set wc_value1=2500.00 where wd_id=961 -------------->fail!");
  auto groups = Settle();
  ASSERT_EQ(groups.size(), 1u);
  ExpectGroup(groups[0], {{N(0x1060), RD_float, "-500.0"}});
}

TEST_F(ConfigTest, WithoutTheLimitRowsTheDialogHasNoPagesAndOkTouchesNothing) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  ASSERT_EQ(db.Execute("delete c from t_warncond c join t_param p on p.p_index = c.p_index where p.p_id in (127, 128)"),
            "");
  CSysConfigDlg dlg;
  dlg.SetInfo(&db_);
  EXPECT_FALSE(dlg.OnInitDialog());
  EXPECT_EQ(dlg.m_tab->count(), 0);
  EXPECT_EQ(dlg.m_pBasicPage, nullptr);
  dlg.OnButtonRevert();
  EXPECT_EQ(dlg.m_bRevert, 0);
  dlg.OnOK();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Ini(), kFixtureIni);
  EXPECT_TRUE(Settle().empty());
}

TEST_F(ConfigTest, ResetThenOkStoresAndAnnouncesTheFactoryValues) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  folder_.WriteFile("WattloreSE.ini", Replace(kFixtureIni, {{"IsEmail=1", "IsEmail=0"}}));
  folder_.WriteFile("default.ini",
                    "[BASE]\nIsWarnWnd=1\nIsNetSend=1\nIsSound=1\nPort=7001\nServe_Port=7002\nClient_Port=7003\n"
                    "up_Humi=20\nup_Temp=0\ntop_Humi=80\ntop_Temp=55\n[BP]\nIsBp=0\nBpCom=1\n"
                    "[SMS]\nIsSms=0\nByGSM=1\nGsmModemCom=1\nBaud=2400\n[Voice]\nIsVoice=0\n[Email]\nIsEmail=0\n");
  auto dlg = Open();
  ASSERT_NE(dlg->m_pBasicPage, nullptr);
  dlg->OnButtonRevert();
  EXPECT_EQ(dlg->m_bRevert, 1);
  EXPECT_EQ(Ctrl<QLineEdit>(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_TEMP_HIGH)->text(), "55");
  dlg->OnOK();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  const std::string file = Ini();
  for (const char* line : {"\nIsNetSend=1\n", "\nGsmModemCom=1\n", "\nBaud=2400\n", "\nSmsCenter=\n", "\nGateWay=\n",
                           "\nLoginPass=\n", "\nSmtp=\n", "\nPass=\n", "\nAllowPlainAuth=1\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line;
  // Humidity 10 -> 20 and 90 -> 80, temperature 0 stays, 40 -> 55.
  for (auto [define, value] : {std::pair{991, "2000"}, {961, "2000"}, {992, "0"}, {993, "8000"}, {994, "5500"},
                               {964, "5500"}})
    EXPECT_EQ(db.Scalar("select group_concat(distinct wc_value1) from t_warncond where wd_id=" + std::to_string(define)),
              value)
        << define;
  auto groups = Settle();
  ASSERT_EQ(groups.size(), 1u);
  ExpectGroup(groups[0], {{N(0x1022), RD_int, "1"},
                          {N(0x1062), RD_float, "2000.0"},
                          {N(0x1063), RD_float, "8000.0"},
                          {N(0x1061), RD_float, "5500.0"}});
}

TEST_F(ConfigTest, PasswordsAreStoredProtectedAndKeepTheirFullLength) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  // 79 characters, some of them three bytes long: the page's limit.
  std::string longPass;
  for (int i = 0; i < 79; ++i) longPass += i % 3 ? "k" : "密";
  {
    auto dlg = Open();
    auto* edit = Ctrl<QLineEdit>(dlg->m_pSmsPage, CSmsPage::IDC_EDIT_PASS);
    edit->setText(QString::fromStdString(longPass + "xyz"));
    EXPECT_EQ(edit->text().toStdString(), longPass);
    dlg->OnOK();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
  }
  const std::string first = Ini();
  {
    auto dlg = Open();
    EXPECT_EQ(dlg->m_pSmsPage->m_strLoginPass, longPass);
    EXPECT_EQ(dlg->m_pEmailPage->m_strPass, "mailpass");
    dlg->OnOK();
  }
  // Unchanged, a protected password keeps its stored form.
  EXPECT_EQ(Ini(), first);
  Settle();
}

TEST_F(ConfigTest, AFileThatCannotBeWrittenIsReportedAndNothingIsSent) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  auto dlg = Open();
  ASSERT_NE(dlg->m_pBasicPage, nullptr);
  SetText(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_SERVE_PORT, "7102");
  SetText(dlg->m_pBasicPage, CBasicPage::IDC_EDIT_HUMI_LOW, "25");
  // A folder in the file's place: no write can replace it, whoever runs the test.
  std::filesystem::remove(folder_.File("WattloreSE.ini"));
  std::filesystem::create_directory(folder_.File("WattloreSE.ini"));
  dlg->OnOK();
  EXPECT_NE(dlg->result(), QDialog::Accepted);
  ASSERT_EQ(prompt_.Texts().size(), 1u);
  EXPECT_EQ(prompt_.Texts()[0], "Save files:" + folder_.File("WattloreSE.ini") + "-->Fail！");
  EXPECT_TRUE(Settle().empty());
  EXPECT_TRUE(frame_.empty());
  EXPECT_EQ(db.Scalar("select group_concat(distinct wc_value1) from t_warncond where wd_id=991"), "1000");
}

TEST_F(ConfigTest, ThePagerAndTheModemNeverOfferEachOthersPort) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  folder_.WriteFile("WattloreSE.ini",
                    Replace(kFixtureIni, {{"IsBp=0", "IsBp=1"}, {"IsSms=0", "IsSms=1"}, {"ByGSM=1", "ByGSM=0"}}));
  auto dlg = Open();
  auto offered = [](QWidget* page, int id) {
    std::vector<int> ports;
    auto* combo = Ctrl<QComboBox>(page, id);
    for (int i = 0; i < combo->count(); ++i) ports.push_back(combo->itemData(i).toInt());
    return ports;
  };
  EXPECT_EQ(g_nBpComInUse, 1);
  EXPECT_EQ(g_nGsmComInUse, 2);
  EXPECT_EQ(offered(dlg->m_pPagerPage, CPagerPage::IDC_COMBO_COM), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(offered(dlg->m_pSmsPage, CSmsPage::IDC_COMBO_COM), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(Ctrl<QComboBox>(dlg->m_pSmsPage, CSmsPage::IDC_COMBO_COM)->currentText(), "COM2");

  dlg->m_tab->setCurrentIndex(2);
  Ctrl<QRadioButton>(dlg->m_pSmsPage, CSmsPage::IDC_RADIO_GATEWAY)->click();
  EXPECT_EQ(g_nGsmComInUse, 0);
  EXPECT_EQ(offered(dlg->m_pPagerPage, CPagerPage::IDC_COMBO_COM), (std::vector<int>{1, 3, 4}));
  dlg->m_tab->setCurrentIndex(1);
  EXPECT_EQ(offered(dlg->m_pPagerPage, CPagerPage::IDC_COMBO_COM), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(dlg->m_pPagerPage->isEnabled());
  EXPECT_FALSE(dlg->m_pSmsPage->isEnabled());
  dlg->OnCancel();
  EXPECT_EQ(dlg->m_pPagerPage, nullptr);
}

TEST_F(ConfigTest, TheSmsPageEnablesItsControlsByModeAndBoxes) {
  CSmsPage page;
  struct Case {
    int enable, byGsm, isDefault, isUrl;
    // COM, baud, default box, centre, gateway, user, password, URL box, template
    std::vector<bool> enabled;
  };
  const Case cases[] = {
      {0, 0, 0, 0, {false, false, false, false, false, false, false, false, false}},
      {1, 0, 0, 0, {true, true, true, true, false, false, false, false, false}},
      {1, 0, 1, 0, {true, true, true, false, false, false, false, false, false}},
      {1, 1, 0, 0, {false, false, false, false, true, true, true, true, false}},
      {1, 1, 0, 1, {false, false, false, false, true, true, true, true, true}},
      {0, 1, 0, 1, {false, false, false, false, false, false, false, false, false}},
  };
  const int ids[] = {CSmsPage::IDC_COMBO_COM,  CSmsPage::IDC_EDIT_BAUD, CSmsPage::IDC_CHECK_DEFAULT,
                     CSmsPage::IDC_EDIT_SMSCENTER, CSmsPage::IDC_EDIT_GATEWAY, CSmsPage::IDC_EDIT_USER,
                     CSmsPage::IDC_EDIT_PASS, CSmsPage::IDC_CHECK_URL, CSmsPage::IDC_EDIT_EXT};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.enable << c.byGsm << c.isDefault << c.isUrl);
    page.m_bEnable = c.enable;
    page.m_nByGSM = c.byGsm;
    page.m_bIsDefaul = c.isDefault;
    page.m_bIsURL = c.isUrl;
    page.ApplyFlags();
    std::vector<bool> enabled;
    for (int id : ids) enabled.push_back(Ctrl(&page, id)->isEnabled());
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(Ctrl<QRadioButton>(&page, CSmsPage::IDC_RADIO_GSM)->isChecked(), c.byGsm == 0);
  }
}

TEST_F(ConfigTest, TheDefaultSmsCentreIsSavedEmpty) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  folder_.WriteFile("WattloreSE.ini", Replace(kFixtureIni, {{"IsSms=0", "IsSms=1"}, {"ByGSM=1", "ByGSM=0"}}));
  auto dlg = Open();
  dlg->m_tab->setCurrentIndex(2);
  auto* centre = Ctrl(dlg->m_pSmsPage, CSmsPage::IDC_EDIT_SMSCENTER);
  EXPECT_TRUE(centre->isEnabled());
  Ctrl<QCheckBox>(dlg->m_pSmsPage, CSmsPage::IDC_CHECK_DEFAULT)->click();
  EXPECT_FALSE(centre->isEnabled());
  dlg->OnOK();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  const std::string file = Ini();
  EXPECT_NE(file.find("\nSmsCenter=\n"), std::string::npos);
  EXPECT_NE(file.find("\nbIsDefaul=1\n"), std::string::npos);
  auto groups = Settle();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_STREQ(groups[0][N(0x102B)].Get_string(), "");
  EXPECT_TRUE(groups[0].GetIndex(N(0x103C)) >= 0);
}

TEST_F(ConfigTest, EnterInAPageDoesNotCloseTheDialog) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  auto dlg = Open();
  dlg->show();
  for (int tab : {0, 2, 4}) {
    dlg->m_tab->setCurrentIndex(tab);
    QLineEdit* edit = dlg->m_tab->currentWidget()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    EXPECT_TRUE(dlg->isVisible()) << tab;
    EXPECT_NE(dlg->result(), QDialog::Accepted) << tab;
  }
  EXPECT_EQ(Ini(), kFixtureIni);
  dlg->OnCancel();
}

TEST_F(ConfigTest, TextsAreCutByCharactersAndPasswordsReadWhole) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  std::string centre, gateway(100, 'g'), password;
  for (int i = 0; i < 40; ++i) centre += "中";
  for (int i = 0; i < 120; ++i) password += "p";
  const std::string stored = ProtectSecret(password).value_or("");
  ASSERT_GT(stored.size(), 80u);
  folder_.WriteFile("WattloreSE.ini", Replace(kFixtureIni, {{"SmsCenter=+8613800100500", "SmsCenter=" + centre},
                                                            {"GateWay=sms.example.invalid/send", "GateWay=" + gateway},
                                                            {"Pass=mailpass", "Pass=" + stored}}));
  auto dlg = Open();
  std::string want29;
  for (int i = 0; i < 29; ++i) want29 += "中";
  EXPECT_EQ(dlg->m_pSmsPage->m_strSmsCenter, want29);
  EXPECT_EQ(dlg->m_pSmsPage->m_strGateWay, std::string(79, 'g'));
  EXPECT_EQ(dlg->m_pEmailPage->m_strPass, password);
}

// The receiver pages and their dialog: rows of t_userwarn changed at once and
// announced, and the checks of a receiver's number by channel.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include "ConfigRig.h"
#include "ReceiverDlg.h"
#include "VxSettings/CommonUtil.h"
#include "WattloreTesting/Screenshot.h"

using namespace cfgtest;
using wtxconfig::Ctrl;

namespace {

struct Input {
  std::string name, number, memo;
};

// Answers every receiver dialog with `input` (a field left empty in modify mode
// keeps what the dialog shows).
void AnswerReceiver(const Input& input, std::vector<std::string>* shownNames = nullptr) {
  wtxconfig::SetModalRunner([input, shownNames](QDialog& d) {
    auto* dlg = dynamic_cast<CReceiverDlg*>(&d);
    if (!dlg) return int(QDialog::Rejected);
    dlg->OnInitDialog();
    auto* name = Ctrl<QLineEdit>(dlg, CReceiverDlg::IDC_EDIT_NAME);
    if (shownNames) shownNames->push_back(name->text().toStdString());
    if (name->isEnabled()) name->setText(QString::fromStdString(input.name));
    Ctrl<QLineEdit>(dlg, CReceiverDlg::IDC_EDIT_NUMBER)->setText(QString::fromStdString(input.number));
    Ctrl<QPlainTextEdit>(dlg, CReceiverDlg::IDC_EDIT_MEMO)->setPlainText(QString::fromStdString(input.memo));
    dlg->OnOK();
    return dlg->result();
  });
}

std::vector<std::string> Row(QTreeWidget* list, int row) {
  auto* item = list->topLevelItem(row);
  return {item->text(0).toStdString(), item->text(1).toStdString(), item->text(2).toStdString()};
}

int RowId(QTreeWidget* list, int row) {
  return list->topLevelItem(row)->data(0, CCommonUtil::kItemDataRole).toInt();
}

}  // namespace

TEST_F(ConfigTest, ReceiversAreAddedChangedAndDeletedAtOnceAndAnnounced) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  ASSERT_EQ(db.Execute("insert into t_userwarn (U_name, wt_id, uw_target, uw_memo) values "
                       "('值班员', 5, '13800138000', '夜班')"),
            "");
  auto dlg = Open();
  ASSERT_NE(dlg->m_pSmsPage, nullptr);
  EXPECT_EQ(dlg->m_pSmsPage->List()->topLevelItemCount(), 1);
  EXPECT_EQ(dlg->m_pPagerPage->List()->topLevelItemCount(), 0);

  struct Case {
    CReceiverPage* page;
    Input input;
  };
  const Case cases[] = {{dlg->m_pPagerPage, {"Zhang San", "12345*#", "pager"}},
                        {dlg->m_pSmsPage, {"O'Brien", "13900139000", "it's the \"night\" shift"}},
                        {dlg->m_pEmailPage, {"李四", "li.si@example.invalid", ""}},
                        {dlg->m_pVoicePage, {"Voice desk", "", "no number needed"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.name);
    AnswerReceiver(c.input);
    const int rows = c.page->List()->topLevelItemCount();
    c.page->OnAdd();
    ASSERT_EQ(c.page->List()->topLevelItemCount(), rows + 1);
    const int id = RowId(c.page->List(), rows);
    EXPECT_EQ(Row(c.page->List(), rows), (std::vector<std::string>{c.input.name, c.input.number, c.input.memo}));
    EXPECT_EQ(db.Scalar("select concat_ws('|', U_name, wt_id, uw_target, uw_memo) from t_userwarn where uw_id=" +
                        std::to_string(id)),
              c.input.name + "|" + std::to_string(c.page->WtId()) + "|" + c.input.number + "|" + c.input.memo);
    auto groups = Settle();
    ASSERT_EQ(groups.size(), 1u);
    ExpectGroup(groups[0], {{N(0x1041), RD_int, std::to_string(c.page->WtId())},
                            {N(0x1042), RD_string, c.input.number},
                            {N(0x1043), RD_string, c.input.name},
                            {N(0x101B), RD_int, std::to_string(id)}});
  }

  // The same name and number again: a receiver of its own.
  CSmsPage* sms = dlg->m_pSmsPage;
  AnswerReceiver({"O'Brien", "13900139000", "second"});
  sms->OnAdd();
  ASSERT_EQ(sms->List()->topLevelItemCount(), 3);
  EXPECT_NE(RowId(sms->List(), 2), RowId(sms->List(), 1));
  EXPECT_EQ(db.Scalar("select uw_memo from t_userwarn where uw_id=" + std::to_string(RowId(sms->List(), 2))), "second");
  Settle();

  // Modify: the name stays, the rest is taken.
  sms->List()->topLevelItem(1)->setSelected(true);
  std::vector<std::string> shown;
  AnswerReceiver({"ignored", " 13700137000 ", "day shift"}, &shown);
  sms->OnModify();
  EXPECT_EQ(shown, std::vector<std::string>{"O'Brien"});
  const int id = RowId(sms->List(), 1);
  EXPECT_EQ(Row(sms->List(), 1), (std::vector<std::string>{"O'Brien", "13700137000", "day shift"}));
  EXPECT_EQ(db.Scalar("select concat_ws('|', U_name, uw_target, uw_memo) from t_userwarn where uw_id=" +
                      std::to_string(id)),
            "O'Brien|13700137000|day shift");
  auto groups = Settle();
  ASSERT_EQ(groups.size(), 1u);
  ExpectGroup(groups[0], {{N(0x1041), RD_int, "5"},
                          {N(0x1042), RD_string, "13700137000"},
                          {N(0x1043), RD_string, "O'Brien"},
                          {N(0x101C), RD_int, std::to_string(id)}});

  // Delete, refused and then confirmed.
  prompt_.Answer(IDCANCEL);
  sms->OnDelete();
  EXPECT_EQ(sms->List()->topLevelItemCount(), 3);
  EXPECT_TRUE(Settle().empty());
  sms->OnDelete();
  ASSERT_EQ(prompt_.Boxes().size(), 2u);
  EXPECT_EQ(prompt_.Boxes()[1].text, "Are you sure for deleting?");
  EXPECT_EQ(prompt_.Boxes()[1].caption, "Delete warning receiver");
  EXPECT_EQ(sms->List()->topLevelItemCount(), 2);
  EXPECT_EQ(db.Scalar("select count(*) from t_userwarn where uw_id=" + std::to_string(id)), "0");
  groups = Settle();
  ASSERT_EQ(groups.size(), 1u);
  ExpectGroup(groups[0], {{N(0x101D), RD_int, std::to_string(id)}});

  // Nothing selected: nothing asked, nothing done.
  sms->List()->clearSelection();
  prompt_.Clear();
  sms->OnModify();
  sms->OnDelete();
  EXPECT_TRUE(prompt_.Boxes().empty());
  EXPECT_TRUE(Settle().empty());
}

TEST_F(ConfigTest, AReceiverChangeTheDatabaseRefusesLeavesTheRowAsItWas) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  ASSERT_EQ(db.Execute("insert into t_userwarn (U_name, wt_id, uw_target, uw_memo) values ('Wang', 4, '100', 'a')"),
            "");
  auto dlg = Open();
  CPagerPage* pager = dlg->m_pPagerPage;
  ASSERT_EQ(pager->List()->topLevelItemCount(), 1);
  const int id = RowId(pager->List(), 0);
  ASSERT_EQ(db.Execute("alter table t_userwarn add constraint short_target check (char_length(uw_target) < 5)"), "");
  pager->List()->topLevelItem(0)->setSelected(true);
  AnswerReceiver({"", "123456", "b"});
  pager->OnModify();
  ASSERT_EQ(prompt_.Texts().size(), 1u);
  char want[160];
  std::snprintf(want, sizeof want,
                "ExecuteSQL update t_userwarn set U_name=?,wt_id=4,uw_target=?,uw_memo=? where uw_id=%d "
                "-------------->fail!",
                id);
  EXPECT_EQ(prompt_.Texts()[0], want);
  EXPECT_EQ(Row(pager->List(), 0), (std::vector<std::string>{"Wang", "100", "a"}));
  AnswerReceiver({"Zhao", "123456", ""});
  pager->OnAdd();
  EXPECT_EQ(pager->List()->topLevelItemCount(), 1);
  EXPECT_EQ(prompt_.Texts().size(), 2u);
  EXPECT_TRUE(Settle().empty());
}

TEST_F(ConfigTest, TheReceiverDialogChecksNumbersByChannel) {
  const std::string empty = "Number cannot be empty!", wrong = "Input value incorrect!";
  const std::string longName = "Sorry! The name is too long, Please input again!";
  const std::string longNumber = "Sorry! The number is too long, Please input again!";
  const std::string n64(64, 'n'), n65(65, 'n');
  std::string cjk64;
  for (int i = 0; i < 64; ++i) cjk64 += "名";
  struct Case {
    int wtId;
    std::string name, number;
    std::string box;  // empty: accepted
    bool nameCleared = false, numberCleared = false;
  };
  const Case cases[] = {
      {4, "a", "0123456789*#", ""},
      {4, "a", "12a", wrong},
      {4, "a", "", empty},
      {4, "a", "   ", empty},
      {5, "a", "13800138000", ""},
      {5, "a", "+8613800138000", wrong},
      {5, "a", "138 0013", wrong},
      {5, "a", "", empty},
      {6, "a", "x@example.invalid", ""},
      {6, "a", "x@", ""},
      {6, "a", "@example.invalid", wrong},
      {6, "a", "nobody", wrong},
      {6, "a", "", empty},
      {7, "a", "", ""},
      {7, "a", "any text", ""},
      {7, n64, "1", ""},
      {7, cjk64, "1", ""},
      {7, n65, "1", longName, true, false},
      {7, "a", std::string(65, '1'), longNumber, false, true},
      {4, n65, "12a", longName, true, false},
  };
  wtest::AnsweringPrompt& prompt = prompt_;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wtId) + " " + c.name + " / " + c.number);
    prompt.Clear();
    CReceiverDlg dlg;
    dlg.Set(c.wtId, CReceiverDlg::MODE_ADD, "Number:", "", "", "");
    dlg.OnInitDialog();
    Ctrl<QLineEdit>(&dlg, CReceiverDlg::IDC_EDIT_NAME)->setText(QString::fromStdString(c.name));
    Ctrl<QLineEdit>(&dlg, CReceiverDlg::IDC_EDIT_NUMBER)->setText(QString::fromStdString(c.number));
    dlg.OnOK();
    if (c.box.empty()) {
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
      EXPECT_TRUE(prompt.Boxes().empty());
      continue;
    }
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(prompt.Boxes().size(), 1u);
    EXPECT_EQ(prompt.Boxes()[0].text, c.box);
    EXPECT_EQ(prompt.Boxes()[0].caption, "system information");
    EXPECT_EQ(Ctrl<QLineEdit>(&dlg, CReceiverDlg::IDC_EDIT_NAME)->text().isEmpty(), c.nameCleared);
    EXPECT_EQ(Ctrl<QLineEdit>(&dlg, CReceiverDlg::IDC_EDIT_NUMBER)->text().isEmpty(),
              c.numberCleared || c.number.empty());
  }
}

TEST_F(ConfigTest, TheReceiverDialogTrimsNameAndNumberButNotTheDescription) {
  CReceiverDlg dlg;
  dlg.Set(5, CReceiverDlg::MODE_MODIFY, "Telephone number:", "  王五 ", " 139 ", "");
  dlg.OnInitDialog();
  EXPECT_FALSE(Ctrl<QLineEdit>(&dlg, CReceiverDlg::IDC_EDIT_NAME)->isEnabled());
  EXPECT_EQ(dlg.windowTitle(), "Modify warning receiver");
  Ctrl<QPlainTextEdit>(&dlg, CReceiverDlg::IDC_EDIT_MEMO)->setPlainText("  值班 ");
  dlg.OnOK();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_strName, "王五");
  EXPECT_EQ(dlg.m_strNumber, "139");
  EXPECT_EQ(dlg.m_strMemo, "  值班 ");
}

// The alarm definition page and its two dialogs: switches, edits and environment texts
// written at once and announced.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "ConfigRig.h"
#include "VxSettings/CommonUtil.h"
#include "WarnDefinePage.h"
#include "WarnEditDlg.h"

using namespace cfgtest;
using wtxconfig::Ctrl;

namespace {

void Click(QWidget* viewport, QPoint at) {
  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
}

int RowOf(QTreeWidget* list, int wdIndex) {
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if ((list->topLevelItem(i)->data(0, CCommonUtil::kItemDataRole).toUInt() & 0xFFFF) == unsigned(wdIndex)) return i;
  return -1;
}

// Answers the edit dialog through `edit`, then OK; the dialog's state as it opened
// goes to `opened`.
struct Opened {
  int level = -1;
  bool cancelSection = true, timesEnabled = true;
};
void AnswerEdit(std::function<void(CWarnEditDlg&)> edit, Opened* opened = nullptr) {
  wtxconfig::SetModalRunner([edit, opened](QDialog& d) {
    auto* dlg = dynamic_cast<CWarnEditDlg*>(&d);
    if (!dlg) return int(QDialog::Rejected);
    dlg->OnInitDialog();
    if (opened) {
      opened->level = Ctrl<QComboBox>(dlg, CWarnEditDlg::IDC_COMBO_LEVEL)->currentData().toInt();
      opened->cancelSection = false;
      for (int id : {CWarnEditDlg::IDC_CHECK_CANCEL, CWarnEditDlg::IDC_STATIC_CANCELCODE,
                     CWarnEditDlg::IDC_EDIT_CANCELCODE, CWarnEditDlg::IDC_CHECK_CANCELPROGRAM,
                     CWarnEditDlg::IDC_EDIT_PROPATH2, CWarnEditDlg::IDC_BUTTON_OPEN2})
        opened->cancelSection |= Ctrl(dlg, id)->isEnabled();
      opened->timesEnabled = Ctrl(dlg, CWarnEditDlg::IDC_EDIT_TIMES)->isEnabled();
    }
    if (edit) edit(*dlg);
    dlg->OnOK();
    return dlg->result();
  });
}

void SetText(QWidget* w, int id, const std::string& text) {
  Ctrl<QLineEdit>(w, id)->setText(QString::fromStdString(text));
}

}  // namespace

TEST_F(ConfigTest, ClickingTheCheckBoxOfOneSelectedRowSwitchesEverySelectedRow) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  auto dlg = Open();
  CWarnDefinePage* page = dlg->m_pWarnDefinePage;
  ASSERT_NE(page, nullptr);
  dlg->m_tab->setCurrentIndex(5);
  dlg->show();
  QTreeWidget* list = page->List();
  const int rows[] = {RowOf(list, 1001), RowOf(list, 1003), RowOf(list, 1004)};
  for (int r : rows) {
    ASSERT_GE(r, 0);
    list->topLevelItem(r)->setSelected(true);
  }
  // Outside the box: nothing happens.
  Click(list->viewport(), list->visualItemRect(list->topLevelItem(rows[1])).center());
  EXPECT_TRUE(Settle().empty());
  for (int r : rows) list->topLevelItem(r)->setSelected(true);

  Click(list->viewport(), page->CheckBoxRect(rows[1]).center());
  for (int r : rows) {
    EXPECT_EQ(list->topLevelItem(r)->checkState(0), Qt::Unchecked) << r;
    EXPECT_TRUE(list->topLevelItem(r)->isSelected()) << r;
    EXPECT_EQ(list->topLevelItem(r)->text(4), "nonuse");
  }
  EXPECT_EQ(db.Scalar("select group_concat(wd_index order by wd_index) from t_warndefine where wd_enable=0"),
            "1001,1003,1004");
  auto groups = Settle();
  ASSERT_EQ(groups.size(), 3u);
  ExpectGroup(groups[0], {{N(0x1048), RD_int, "1003"}});
  ExpectGroup(groups[1], {{N(0x1048), RD_int, "1001"}});
  ExpectGroup(groups[2], {{N(0x1048), RD_int, "1004"}});
  dlg->hide();
}

TEST_F(ConfigTest, AnEditIsStoredShownAndAnnouncedAsOneGroup) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  auto dlg = Open();
  CWarnDefinePage* page = dlg->m_pWarnDefinePage;
  QTreeWidget* list = page->List();
  const int row = RowOf(list, 1006);
  ASSERT_GE(row, 0);
  list->topLevelItem(row)->setSelected(true);
  Opened opened;
  AnswerEdit(
      [](CWarnEditDlg& d) {
        SetText(&d, CWarnEditDlg::IDC_EDIT_CODE, "12");
        SetText(&d, CWarnEditDlg::IDC_EDIT_TIMES, " 4 ");
        SetText(&d, CWarnEditDlg::IDC_EDIT_INTERVAL, "7");
        SetText(&d, CWarnEditDlg::IDC_EDIT_CANCELCODE, "34");
        Ctrl<QCheckBox>(&d, CWarnEditDlg::IDC_CHECK_PROGRAM)->click();
        SetText(&d, CWarnEditDlg::IDC_EDIT_PROPATH, "/opt/o'brien/停电.sh");
      },
      &opened);
  page->OnModify();
  EXPECT_EQ(opened.level, 4);
  EXPECT_EQ(db.Scalar("select concat_ws('|', wd_enable, wd_warntime, wd_spacetime, wd_level, wd_cancelenable, "
                      "wd_bpwarn, wd_bpcancelwarn, wd_programenable, wd_cancelproenable, wd_propath, wd_propath2) "
                      "from t_warndefine where wd_index=1006"),
            "1|4|7|4|1|12|34|1|0|/opt/o'brien/停电.sh|");
  auto* item = list->topLevelItem(row);
  EXPECT_EQ(item->text(1), "4");
  EXPECT_EQ(item->text(6), "12");
  EXPECT_EQ(item->text(8), "/opt/o'brien/停电.sh");
  EXPECT_EQ(item->data(0, CCommonUtil::kItemDataRole).toUInt(), (1u << 17) | 1006u);
  auto groups = Settle();
  ASSERT_EQ(groups.size(), 1u);
  ExpectGroup(groups[0], {{N(0x1090), RD_int, "6"},
                          {N(0x1091), RD_int, "1"},
                          {N(0x1092), RD_int, "1"},
                          {N(0x1093), RD_int, "1"},
                          {N(0x1094), RD_int, "1"},
                          {N(0x1095), RD_string, "/opt/o'brien/停电.sh"},
                          {N(0x1096), RD_int, "0"},
                          {N(0x1097), RD_string, ""},
                          {N(0x1098), RD_int, "12"},
                          {N(0x1099), RD_int, "34"},
                          {N(0x109A), RD_int, "4"},
                          {N(0x109B), RD_int, "7"},
                          {N(0x1048), RD_int, "1006"}});

  // Repeating without end: the count is not examined and 0 is stored.
  AnswerEdit([](CWarnEditDlg& d) {
    Ctrl<QCheckBox>(&d, CWarnEditDlg::IDC_CHECK_REPEAT)->click();
    SetText(&d, CWarnEditDlg::IDC_EDIT_TIMES, "abc");
  });
  page->OnModify();
  EXPECT_TRUE(prompt_.Boxes().empty());
  EXPECT_EQ(db.Scalar("select wd_warntime from t_warndefine where wd_index=1006"), "0");
  EXPECT_EQ(item->text(1), "0");
  groups = Settle();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0][N(0x109A)].Get_int(), 0);
}

TEST_F(ConfigTest, TheEditDialogRefusesNumbersThatAreNot) {
  struct Case {
    const char* name;
    bool enable, repeat, cancel;
    const char *times, *interval, *cancelCode;
    std::string box;  // empty: accepted
  };
  const Case cases[] = {
      {"all numbers", true, false, true, "3", "5", "12", ""},
      {"empty texts count as 0", true, false, true, "", "", "", ""},
      {"times with a letter", true, false, true, "3a", "5", "12", "Alarm times,format of the input is error!"},
      {"times negative", true, false, false, "-3", "5", "", "Alarm times,format of the input is error!"},
      {"times unchecked when repeating", true, true, false, "x", "5", "", ""},
      {"interval with a letter", true, false, false, "3", "5m", "", "alarm interval,format of the input is error!"},
      {"cancel code with a letter", true, false, true, "3", "5", "1x", "Cancel alarm code,format of the input is error!"},
      {"cancel code unchecked without cancel", true, false, false, "3", "5", "1x", ""},
      {"nothing examined when off", false, false, true, "x", "y", "z", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompt_.Clear();
    CWarnEditDlg dlg;
    dlg.m_nTimes = 3;
    dlg.OnInitDialog();
    Ctrl<QCheckBox>(&dlg, CWarnEditDlg::IDC_CHECK_ENABLE)->setChecked(c.enable);
    Ctrl<QCheckBox>(&dlg, CWarnEditDlg::IDC_CHECK_REPEAT)->setChecked(c.repeat);
    Ctrl<QCheckBox>(&dlg, CWarnEditDlg::IDC_CHECK_CANCEL)->setChecked(c.cancel);
    SetText(&dlg, CWarnEditDlg::IDC_EDIT_TIMES, c.times);
    SetText(&dlg, CWarnEditDlg::IDC_EDIT_INTERVAL, c.interval);
    SetText(&dlg, CWarnEditDlg::IDC_EDIT_CANCELCODE, c.cancelCode);
    dlg.OnOK();
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.box.empty());
    EXPECT_EQ(prompt_.Texts(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
  }
}

TEST_F(ConfigTest, TheEditDialogOpensWithTheRowsLevelAndItsCancelSectionRules) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  ASSERT_EQ(db.Execute("insert into t_warnclass (wcl_id, wcl_name) values (0, 'Normal'), (5, 'Warning')"), "");
  ASSERT_EQ(db.Execute("update t_warndefine set wd_level=0 where wd_index=1001"), "");
  ASSERT_EQ(db.Execute("update t_warndefine set wd_level=5 where wd_index=1003"), "");
  ASSERT_EQ(db.Execute("update t_warndefine set wd_level=8, wd_continue=1 where wd_index=1004"), "");
  auto dlg = Open();
  QTreeWidget* list = dlg->m_pWarnDefinePage->List();
  struct Case {
    int wdIndex;
    int level;  // selected when the dialog opens
    bool cancelSection;
  };
  // 5 shares its name with 2: the row's own level is selected, not the first name
  // that matches; a level without a class opens on the first item.
  const Case cases[] = {{1001, 0, true}, {1003, 5, true}, {1004, 0, false}, {1005, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wdIndex);
    list->clearSelection();
    list->topLevelItem(RowOf(list, c.wdIndex))->setSelected(true);
    Opened opened;
    AnswerEdit(nullptr, &opened);
    dlg->m_pWarnDefinePage->OnModify();
    EXPECT_EQ(opened.level, c.level);
    EXPECT_EQ(opened.cancelSection, c.cancelSection);
  }
  Settle();
}

TEST_F(ConfigTest, ChoosingAnotherLevelWarnsOnceAboutTheRestart) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  CWarnEditDlg dlg;
  dlg.m_pDB = &db_;
  dlg.m_nLevel = 2;
  dlg.m_bEnable = 1;
  dlg.OnInitDialog();
  auto* level = Ctrl<QComboBox>(&dlg, CWarnEditDlg::IDC_COMBO_LEVEL);
  EXPECT_EQ(level->currentData().toInt(), 2);
  dlg.OnSelchangeLevel();
  EXPECT_TRUE(prompt_.Boxes().empty());
  level->setCurrentIndex(level->findData(4));
  dlg.OnSelchangeLevel();
  dlg.OnSelchangeLevel();
  ASSERT_EQ(prompt_.Boxes().size(), 1u);
  EXPECT_EQ(prompt_.Boxes()[0].text,
            "Attention:The alarm level modification will be activated after restarting the system!");
  EXPECT_EQ(prompt_.Boxes()[0].type, unsigned(MB_ICONINFORMATION));
  EXPECT_EQ(dlg.m_nLevel, 4);
}

TEST_F(ConfigTest, AnotherDeviceTypeShowsItsOwnDefinitions) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  auto dlg = Open();
  CWarnDefinePage* page = dlg->m_pWarnDefinePage;
  EXPECT_GE(RowOf(page->List(), 1006), 0);
  page->TypeCombo()->setCurrentIndex(page->TypeCombo()->findData(10));
  page->OnSelchangeType();
  EXPECT_EQ(RowOf(page->List(), 1006), -1);
  EXPECT_GE(RowOf(page->List(), 2002), 0);
  EXPECT_EQ(page->m_nShowType, 10);
}

TEST_F(ConfigTest, TheEnvironmentAlarmTextsAreWrittenForBothUpsTypes) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  Connect(server, db.Name());
  ASSERT_EQ(db.Execute("insert into t_param (p_index, p_id, ab_t_id, p_fielddesc) values "
                       "(9001, 32882, 1, '漏水'), (9002, 32882, 10, '漏水');"
                       "insert into t_status (ab_t_id, p_id, s_value1, s_name) values "
                       "(1, 32882, 1, '漏水报警'), (1, 32882, 0, '漏水恢复'), (10, 32882, 1, '漏水报警'), "
                       "(10, 32882, 0, '漏水恢复');"
                       "insert into t_warndefine (wd_index, wd_id, ab_t_id, wd_name, wd_cancelname) values "
                       "(1957, 957, 1, '漏水报警', '漏水恢复'), (2957, 957, 10, '漏水报警', '漏水恢复')"),
            "");
  CEnviWarnDescDlg dlg;
  dlg.m_pDB = &db_;
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_EQ(Ctrl<QLineEdit>(&dlg, CEnviWarnDescDlg::IDC_EDIT_NAME)->text(), "漏水");
  EXPECT_EQ(Ctrl<QLineEdit>(&dlg, CEnviWarnDescDlg::IDC_EDIT_WARN)->text(), "漏水报警");
  EXPECT_EQ(Ctrl<QLineEdit>(&dlg, CEnviWarnDescDlg::IDC_EDIT_CANCEL)->text(), "漏水恢复");
  SetText(&dlg, CEnviWarnDescDlg::IDC_EDIT_NAME, "Water's edge");
  SetText(&dlg, CEnviWarnDescDlg::IDC_EDIT_WARN, "Leak at 'A'");
  SetText(&dlg, CEnviWarnDescDlg::IDC_EDIT_CANCEL, "Dry again");
  dlg.OnOK();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(db.Scalar("select group_concat(distinct p_fielddesc) from t_param where p_id=32882"), "Water's edge");
  EXPECT_EQ(db.Scalar("select group_concat(s_name order by ab_t_id, s_value1) from t_status where p_id=32882"),
            "Dry again,Leak at 'A',Dry again,Leak at 'A'");
  EXPECT_EQ(db.Scalar("select group_concat(distinct concat_ws('|', wd_name, wd_warncontent, wd_cancelname, "
                      "wd_warncontent2)) from t_warndefine where wd_id=957"),
            "Leak at 'A'|Leak at 'A'|Dry again|Dry again");
  EXPECT_TRUE(prompt_.Boxes().empty());
  EXPECT_TRUE(Settle().empty());
}

TEST_F(ConfigTest, OpenChoosesAProgramOfAnyName) {
  CWarnEditDlg dlg;
  dlg.m_bEnable = 1;
  dlg.m_nFlags = 6;  // both programs on
  dlg.m_bCancel = 1;
  dlg.OnInitDialog();
  prompt_.AnswerFile(std::string("/opt/wattlore/scripts/notify"));
  prompt_.AnswerFile(std::nullopt);
  Ctrl<QPushButton>(&dlg, CWarnEditDlg::IDC_BUTTON_OPEN)->click();
  Ctrl<QPushButton>(&dlg, CWarnEditDlg::IDC_BUTTON_OPEN2)->click();
  EXPECT_EQ(Ctrl<QLineEdit>(&dlg, CWarnEditDlg::IDC_EDIT_PROPATH)->text(), "/opt/wattlore/scripts/notify");
  EXPECT_EQ(Ctrl<QLineEdit>(&dlg, CWarnEditDlg::IDC_EDIT_PROPATH2)->text(), "");
}

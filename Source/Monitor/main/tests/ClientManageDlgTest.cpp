#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "ClientManageDlg.h"
#include "IClientManage.h"
#include "MonitorFixture.h"
#include "VxGUI/SpinButtonCtrl.h"
#include "VxPacket.h"
#include "WattloreTesting/Screenshot.h"

namespace {

// Knows a fixed set of clients and records every configuration sent.
class RecordingClientManage : public IClientManage {
 public:
  int Initialize() override { return 1; }
  int ChangePort(int, BYTE) override { return 1; }
  int GetAllClient(std::vector<tagCLIENTCFG>& out) override {
    out.insert(out.end(), clients.begin(), clients.end());
    return 1;
  }
  int CfgClient(tagCLIENTCFG* client) override {
    if (!client) return 0;
    sent.push_back(*client);
    return 1;
  }
  std::vector<tagCLIENTCFG> clients, sent;
};

tagCLIENTCFG Client(const char* ip, BYTE ac, BYTE bat, BYTE ups, BYTE type, UINT acDelay, UINT batDelay, UINT upsDelay,
                    BYTE save) {
  tagCLIENTCFG c;
  c.strIP = ip;
  c.bIsAcFailed = ac;
  c.bIsBatLow = bat;
  c.bIsUpsTurnoff = ups;
  c.byActType = type;
  c.nACDelayTime = acDelay;
  c.nBatDelayTime = batDelay;
  c.nUpsOffDelayTime = upsDelay;
  c.bAutoSave = save;
  return c;
}

bool SameSettings(const tagCLIENTCFG& a, const tagCLIENTCFG& b) {
  return a.bIsAcFailed == b.bIsAcFailed && a.bIsBatLow == b.bIsBatLow && a.bIsUpsTurnoff == b.bIsUpsTurnoff &&
         a.byActType == b.byActType && a.nACDelayTime == b.nACDelayTime && a.nBatDelayTime == b.nBatDelayTime &&
         a.nUpsOffDelayTime == b.nUpsOffDelayTime && a.bAutoSave == b.bAutoSave;
}

template <class W>
W* Control(QWidget& dlg, int id) {
  return dlg.findChild<W*>(QString::number(id));
}

// The settings dialog as the operator meets it: `answer` sees it shown with the
// client's values and acts on it.
class TestClientManageDlg : public CClientManageDlg {
 public:
  std::function<void(CClientCfgDlg&)> answer;
  std::vector<CClientCfgDlg*> opened;
  struct Seen {
    BOOL ac, bat, ups;
    int acTime, batTime, upsTime, type;
    BOOL save;
  };
  std::vector<Seen> seen;

 protected:
  int RunCfgDlg(CClientCfgDlg& dlg) override {
    dlg.show();
    seen.push_back({Control<QCheckBox>(dlg, CClientCfgDlg::IDC_CHECK_AC)->isChecked(),
                    Control<QCheckBox>(dlg, CClientCfgDlg::IDC_CHECK_BAT)->isChecked(),
                    Control<QCheckBox>(dlg, CClientCfgDlg::IDC_CHECK_UPS)->isChecked(),
                    Control<QLineEdit>(dlg, CClientCfgDlg::IDC_EDIT_AC)->text().toInt(),
                    Control<QLineEdit>(dlg, CClientCfgDlg::IDC_EDIT_BAT)->text().toInt(),
                    Control<QLineEdit>(dlg, CClientCfgDlg::IDC_EDIT_UPS)->text().toInt(),
                    Control<QRadioButton>(dlg, CClientCfgDlg::IDC_RADIO_HIBERNATE)->isChecked() ? 1 : 0,
                    Control<QCheckBox>(dlg, CClientCfgDlg::IDC_AUTOSAVE)->isChecked()});
    if (answer) answer(dlg);
    if (dlg.isVisible()) dlg.reject();
    return dlg.result();
  }
};

class ClientManageDlgTest : public mtest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    clients.clients = {Client("192.168.1.20", 1, 0, 1, 0, 60, 30, 90, 1), Client("192.168.1.21", 0, 1, 0, 1, 10, 20, 30, 0),
                       Client("10.0.0.7", 0, 0, 0, 0, 5, 5, 5, 0)};
    dlg.SetClientManage(&clients);
    dlg.resize(980, 300);
    dlg.show();
  }
  QTreeWidgetItem* Row(int i) { return dlg.List()->topLevelItem(i); }
  std::vector<std::string> Texts(int i) {
    std::vector<std::string> t;
    for (int c = 0; c < 9; ++c) t.push_back(Row(i)->text(c).toStdString());
    return t;
  }
  std::vector<int> Checked() {
    std::vector<int> on;
    for (const auto& [key, row] : dlg.Rows()) {
      EXPECT_EQ(row.bSelected, Row(key)->checkState(0) == Qt::Checked ? 1 : 0) << key;
      if (row.bSelected) on.push_back(key);
    }
    return on;
  }
  // A real click on the row's check box (or at `dx` pixels right of its left edge).
  void ClickBox(int i, int dx = -1) {
    QRect r = dlg.List()->visualItemRect(Row(i));
    QPoint at(dx >= 0 ? r.left() + dx : r.left(), r.center().y());
    if (dx < 0)
      for (int x = r.left(); x < r.left() + 40; ++x)
        if (dlg.List()->CheckBoxRowAt(QPoint(x, at.y())) == i) {
          at.setX(x + 2);
          break;
        }
    QMouseEvent press(QEvent::MouseButtonPress, at, dlg.List()->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, dlg.List()->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.List()->viewport(), &press);
    QCoreApplication::sendEvent(dlg.List()->viewport(), &release);
  }
  // Types into the settings dialog's fields and presses OK.
  static void Fill(CClientCfgDlg& d, const char* ac, const char* bat, const char* ups) {
    Control<QCheckBox>(d, CClientCfgDlg::IDC_CHECK_BAT)->click();  // battery low on
    Control<QRadioButton>(d, CClientCfgDlg::IDC_RADIO_HIBERNATE)->click();
    Control<QLineEdit>(d, CClientCfgDlg::IDC_EDIT_AC)->setText(ac);
    Control<QLineEdit>(d, CClientCfgDlg::IDC_EDIT_BAT)->setText(bat);
    Control<QLineEdit>(d, CClientCfgDlg::IDC_EDIT_UPS)->setText(ups);
    Control<QPushButton>(d, IDOK)->click();
  }

  RecordingClientManage clients;
  TestClientManageDlg dlg;
};

TEST_F(ClientManageDlgTest, ListsTheClientsAsTheLibraryKnowsThem) {
  ASSERT_EQ(dlg.List()->topLevelItemCount(), 3);
  EXPECT_EQ(dlg.List()->headerItem()->text(0), "IP address");
  EXPECT_EQ(dlg.List()->headerItem()->text(8), "Enable Save");
  EXPECT_EQ(dlg.List()->columnWidth(0), 120);
  EXPECT_EQ(dlg.List()->columnWidth(5), 100);
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"192.168.1.20", "Shutdown", "Enable", "Disable", "Enable", "60", "30",
                                                "90", "Enable"}));
  EXPECT_EQ(Texts(1), (std::vector<std::string>{"192.168.1.21", "Hibernate", "Disable", "Enable", "Disable", "10", "20",
                                                "30", "Disable"}));
  EXPECT_EQ(dlg.List()->palette().color(QPalette::Text), QColor(85, 29, 88));
  EXPECT_EQ(dlg.List()->palette().color(QPalette::Base), QColor(Qt::white));
  EXPECT_TRUE(Checked().empty());
}

TEST_F(ClientManageDlgTest, ModifySendsTheNewSettingsToEveryCheckedClient) {
  Row(0)->setCheckState(0, Qt::Checked);
  Row(2)->setCheckState(0, Qt::Checked);
  ASSERT_EQ(Checked(), (std::vector<int>{0, 2}));
  dlg.answer = [](CClientCfgDlg& d) { Fill(d, "45", "5000", "0"); };
  Control<QPushButton>(dlg, IDOK)->click();

  ASSERT_EQ(dlg.seen.size(), 1u);  // shown once, with the first client's values
  const auto& s = dlg.seen[0];
  EXPECT_EQ(std::vector<int>({s.ac, s.bat, s.ups, s.acTime, s.batTime, s.upsTime, s.type, s.save}),
            std::vector<int>({1, 0, 1, 60, 30, 90, 0, 1}));
  ASSERT_EQ(clients.sent.size(), 2u);
  tagCLIENTCFG expected = Client("", 1, 1, 1, 1, 45, 5000, 0, 1);
  EXPECT_EQ(clients.sent[0].strIP, "192.168.1.20");
  EXPECT_EQ(clients.sent[1].strIP, "10.0.0.7");
  for (const auto& sent : clients.sent) EXPECT_TRUE(SameSettings(sent, expected)) << sent.strIP;
  const std::vector<std::string> shown{"Hibernate", "Enable", "Enable", "Enable", "45", "5000", "0", "Enable"};
  for (int row : {0, 2}) {
    auto t = Texts(row);
    EXPECT_EQ(std::vector<std::string>(t.begin() + 1, t.end()), shown) << row;
    EXPECT_EQ(dlg.Rows().at(row).nBatDelayTime, 5000);
  }
  EXPECT_EQ(Texts(1)[5], "10");
  EXPECT_TRUE(prompt.Texts().empty());
  EXPECT_TRUE(dlg.isVisible());  // the list stays open for more changes
}

TEST_F(ClientManageDlgTest, CancelAndRefusedInputSendNothing) {
  struct {
    const char* name;
    std::function<void(CClientCfgDlg&)> answer;
    std::vector<std::string> boxes;
  } cases[] = {
      {"cancel", [](CClientCfgDlg& d) { Control<QPushButton>(d, IDCANCEL)->click(); }, {}},
      {"negative delay", [](CClientCfgDlg& d) { Fill(d, "-1", "5", "5"); },
       {"Please enter an integer between 0 and 2147483647."}},
      {"not a number", [](CClientCfgDlg& d) { Fill(d, "5", "5 s", "5"); }, {"Please enter an integer."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompt.Clear();
    dlg.OnChooseAll();
    dlg.answer = c.answer;
    Control<QPushButton>(dlg, IDOK)->click();
    EXPECT_TRUE(clients.sent.empty());
    EXPECT_EQ(prompt.Texts(), c.boxes);
    EXPECT_EQ(Texts(0)[5], "60");
  }
}

TEST_F(ClientManageDlgTest, ModifyWithNothingCheckedAsksForAChoice) {
  Control<QPushButton>(dlg, IDOK)->click();
  EXPECT_TRUE(dlg.seen.empty());
  EXPECT_EQ(prompt.Texts(), std::vector<std::string>{"Please select the mode before you modify!"});
  // Without the client library the list is empty and Modify does nothing.
  TestClientManageDlg alone;
  alone.show();
  EXPECT_EQ(alone.List()->topLevelItemCount(), 0);
  prompt.Clear();
  Control<QPushButton>(alone, IDOK)->click();
  EXPECT_TRUE(prompt.Texts().empty());
}

TEST_F(ClientManageDlgTest, ClickOnAHighlightedRowsBoxSetsEveryHighlightedRow) {
  Row(0)->setSelected(true);
  Row(2)->setSelected(true);
  ClickBox(2);
  EXPECT_EQ(Checked(), (std::vector<int>{0, 2}));
  EXPECT_TRUE(Row(0)->isSelected() && Row(2)->isSelected());
  ClickBox(0);
  EXPECT_TRUE(Checked().empty());
  // A click beside the box changes no check.
  ClickBox(1, 90);
  EXPECT_TRUE(Checked().empty());
  // A row that is not highlighted goes alone.
  dlg.List()->clearSelection();
  ClickBox(1);
  EXPECT_EQ(Checked(), (std::vector<int>{1}));
  Control<QPushButton>(dlg, CClientManageDlg::IDC_CHOOSE_ALL)->click();
  EXPECT_EQ(Checked(), (std::vector<int>{0, 1, 2}));
  Control<QPushButton>(dlg, CClientManageDlg::IDC_CANCEL_ALL)->click();
  EXPECT_TRUE(Checked().empty());
}

TEST_F(ClientManageDlgTest, DelayArrowsStopAtTheirRangeWhileTypedValuesPass) {
  Row(1)->setCheckState(0, Qt::Checked);
  dlg.answer = [](CClientCfgDlg& d) {
    auto* edit = Control<QLineEdit>(d, CClientCfgDlg::IDC_EDIT_BAT);
    auto* spin = Control<vxgui::CSpinButtonCtrl>(d, CClientCfgDlg::IDC_SPIN_BAT);
    EXPECT_EQ(spin->GetBuddy(), edit);
    EXPECT_TRUE(edit->isEnabled());  // battery low is on for this client
    EXPECT_FALSE(Control<QLineEdit>(d, CClientCfgDlg::IDC_EDIT_AC)->isEnabled());
    edit->setText("5000");
    spin->UpButton()->click();
    EXPECT_EQ(edit->text(), "1000");
    edit->setText("1");
    spin->DownButton()->click();
    EXPECT_EQ(edit->text(), "1");
    edit->setText("5000");
    // The AC switch turned on enables its field.
    Control<QCheckBox>(d, CClientCfgDlg::IDC_CHECK_AC)->click();
    EXPECT_TRUE(Control<QLineEdit>(d, CClientCfgDlg::IDC_EDIT_AC)->isEnabled());
    Control<QPushButton>(d, IDOK)->click();
  };
  Control<QPushButton>(dlg, IDOK)->click();
  ASSERT_EQ(clients.sent.size(), 1u);
  EXPECT_EQ(clients.sent[0].nBatDelayTime, 5000u);
  EXPECT_EQ(clients.sent[0].bIsAcFailed, 1);
}

TEST_F(ClientManageDlgTest, Screenshots) {
  Row(0)->setCheckState(0, Qt::Checked);
  Row(2)->setCheckState(0, Qt::Checked);
  Row(2)->setSelected(true);
  EXPECT_TRUE(wtest::SaveScreenshot(dlg, "ClientManageDlg"));
  CClientCfgDlg cfg;
  cfg.m_bAC = TRUE;
  cfg.m_nACTime = 60;
  cfg.m_nBatLowTime = 30;
  cfg.m_bUpsOff = TRUE;
  cfg.m_nUpsOffTime = 90;
  cfg.m_nType = 0;
  cfg.m_bAutoSave = TRUE;
  cfg.show();
  EXPECT_TRUE(wtest::SaveScreenshot(cfg, "ClientCfgDlg"));
}

}  // namespace

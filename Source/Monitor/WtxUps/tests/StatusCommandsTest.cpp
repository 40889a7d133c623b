// The single-phase status page's buttons and the monitor's command messages, through
// the shared command frame, on a real channel and database.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <filesystem>

#include "DevStatusDlg.h"
#include "MonitorIds.h"
#include "PlugCore/PlugMsgClient.h"
#include "PresenceWords.h"
#include "UpsFixture.h"
#include "VxDB.h"
#include "WattloreTesting/ChannelCapture.h"

namespace upstest {
namespace {

class StatusCommandsTest : public UpsTest {
 protected:
  bool Make() {
    auto server = wtest::FindTestDatabase();
    if (!server) return false;
    db_ = std::make_unique<wtest::SchemaDatabase>(*server);
    if (!db_->Error().empty() || !Prepare(*server, db_->Name(), 0)) return false;
    folder_.WriteFile("WattloreSE.ini", folder_.ReadFile("WattloreSE.ini") +
                                            "[CONTROL]\r\nControl_test_UPS=1\r\nControl_shut_UPS=1\r\n");
    CRegSetting reg;
    capture_ = std::make_unique<wtest::ChannelCapture>(reg.GetClientMsgName(), reg.GetChannelSize());
    client_ = std::make_unique<plugcore::CPlugMsgClient>("Wtx_UPS.dll");
    pdb_ = std::make_unique<CVxDB>();
    if (!capture_->Opened() ||
        !client_->InitEngine(reg.GetClientMsgName().c_str(), {}, nullptr, 8024, reg.GetChannelSize(), 128) ||
        !pdb_->Connect(db_->Name().c_str(), server->Server().c_str(), server->user.c_str(), server->password.c_str()))
      return false;
    ctx_.variant = Variant::SinglePhase;
    ctx_.db = pdb_.get();
    ctx_.client = client_.get();
    ctx_.scales = &scales_;
    parent_.resize(900, 600);
    page_ = new WtxUps::CDevStatusDlg(&parent_, ctx_);
    page_->Commander().runDialog = [this](QDialog& dlg) {
      ++runs_;
      if (auto* edit = dlg.findChild<QLineEdit*>("3051")) edit->setText("5");
      dlg.findChild<QPushButton*>("1")->click();
      return dlg.result();
    };
    words_ = Words({1, 3});
    page_->SetDevice(0, 3, "机房 UPS", words_.data());
    parent_.show();
    page_->ShowPage(5);
    return true;
  }
  void TearDown() override {
    delete page_;
    client_.reset();
    capture_.reset();
    UpsTest::TearDown();
  }
  // What reached the channel, up to a marker sent after it.
  std::string Sent() {
    const std::vector<CVxkDataGroup> out = SentBefore(*service, *capture_, markers_);
    std::string s;
    for (size_t k = 0; k < out.size(); ++k)
      for (int i = 0; i < out[k].GetSize(); ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%u:%X=%ld", s.empty() ? "" : " ", VxDataDevice(out[k].GetAt(i).GetID()),
                      VxDataCode(out[k].GetAt(i).GetID()), out[k].GetAt(i).Get_long());
        s += buf;
      }
    return s;
  }
  std::string LastMemo() {
    return db_->Scalar("select concat(sl_objectid,' ',u_id,' ',sl_memo) from t_systemlog order by sl_id desc limit 1")
        .value_or("");
  }
  void Click(int id) {
    QWidget* led = page_->findChild<QWidget*>(QString::number(id));
    const QPointF at(led->width() / 2.0, led->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, led->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, led->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(led, &press);
    QApplication::sendEvent(led, &release);
  }

  std::unique_ptr<wtest::SchemaDatabase> db_;
  std::unique_ptr<CVxDB> pdb_;
  std::unique_ptr<wtest::ChannelCapture> capture_;
  std::unique_ptr<plugcore::CPlugMsgClient> client_;
  WtxUps::PageContext ctx_;
  plugcore::CScaleTable scales_;
  QWidget parent_;
  WtxUps::CDevStatusDlg* page_ = nullptr;
  std::vector<DWORD> words_;
  int runs_ = 0;
  long markers_ = 0;
};

TEST_F(StatusCommandsTest, ButtonsAndMessagesRunTheCommandsOfTheLoggedInOperator) {
  if (!wtest::FindTestDatabase()) {
    if (wtest::RunningInCI()) FAIL() << "test database missing";
    GTEST_SKIP() << "no test database";
  }
  ASSERT_TRUE(Make());
  // Nobody logged in: the buttons are off and the messages open nothing.
  Click(16039);
  SendMessage(page_->Handle(), WM_PLUG_SELFTEST, 0, 0);
  SendMessage(page_->Handle(), WM_PLUG_TURNOFF, 0, 0);
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(Sent(), "");
  SendMessage(page_->Handle(), WM_PLUG_SELFTEST, 1, 2);
  EXPECT_EQ(page_->UserID(), 2);
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* group;
    const char* memo;  // null: no row of its own
  } cases[] = {
      {"test button", [&] { Click(16039); }, "3:1=10", "3 2 Cortrol:机房 UPS,UPS Self-Test for 10 Secs"},
      {"turn-off button", [&] { Click(16040); }, "3:2=0", "3 2 Cortrol:机房 UPS,Cancel ups command of turnoff"},
      {"9104", [&] { SendMessage(page_->Handle(), WM_PLUG_SELFTEST, 0, 0); }, "3:1=10",
       "3 2 Cortrol:机房 UPS,UPS Self-Test for 10 Secs"},
      {"9114", [&] { SendMessage(page_->Handle(), WM_PLUG_TURNOFF, 0, 0); }, "3:2=0",
       "3 2 Cortrol:机房 UPS,Cancel ups command of turnoff"},
      {"9094", [&] { SendMessage(page_->Handle(), WM_PLUG_SIGNALCTRL, 0, 0); }, "3:8000=1 3:8001=-1 3:8002=5 3:8003=0",
       nullptr},
      {"9084", [&] { SendMessage(page_->Handle(), WM_PLUG_CONDITIONER, 0, 0); },
       "3:8000=255 3:8001=256 3:8002=0 3:8003=0", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(db_->Execute("delete from t_systemlog"), "");
    c.act();
    EXPECT_EQ(Sent(), c.group);
    EXPECT_EQ(LastMemo(), c.memo ? c.memo : "");
  }
  // Logged out again: nothing more.
  SendMessage(page_->Handle(), WM_PLUG_SELFTEST, 1, 0);
  const int runs = runs_;
  Click(16040);
  SendMessage(page_->Handle(), WM_PLUG_TURNOFF, 0, 0);
  EXPECT_EQ(runs_, runs);
  EXPECT_EQ(Sent(), "");
}

}  // namespace
}  // namespace upstest

// The signal lamp page against the suite's database: which inputs get a lamp, and
// what the values of the shown device do to the lamps and their texts.
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <filesystem>

#include "Instruments/Instruments.h"
#include "SignalLampDlg.h"
#include "UpsFixture.h"
#include "VxDB.h"
#include "WattloreTesting/Screenshot.h"

namespace upstest {
namespace {

class SignalLampTest : public wtest::ProgramFolderTest {
 protected:
  bool Make(Variant variant) {
    auto server = wtest::FindTestDatabase();
    if (!server) return false;
    db_ = std::make_unique<wtest::SchemaDatabase>(*server);
    if (!db_->Error().empty()) return false;
    // Six inputs in use, one of type 1, one output, one unused, one of another device;
    // the s_id order differs from the insert order.
    if (!db_->Execute("insert into t_devsignalparam(s_id,ab_id,p_id,s_use,s_way,s_type,s_name,s_warn,s_cancelwarn) values"
                      "(20,2,36741,1,6,0,'Door 2','Door 2 open','Door 2 closed'),"
                      "(11,2,36736,1,1,0,'Smoke','Smoke alarm','Smoke clear'),"
                      "(12,2,36737,1,2,1,'Type one','x','y'),"
                      "(13,2,36738,1,3,2,'Fan out','x','y'),"
                      "(14,2,36739,0,4,0,'Unused','x','y'),"
                      "(15,2,36740,1,5,0,'Water','Water leak','Water dry'),"
                      "(16,2,36742,1,7,0,'Door 1','Door 1 open','Door 1 closed'),"
                      "(17,3,36743,1,8,0,'Other device','x','y'),"
                      "(21,2,36744,1,9,0,'Fifth','Fifth on','Fifth off'),"
                      "(22,2,36745,1,10,0,'Sixth','Sixth on','Sixth off')")
             .empty())
      return false;
    pdb_ = std::make_unique<CVxDB>();
    if (!pdb_->Connect(db_->Name().c_str(), server->Server().c_str(), server->user.c_str(), server->password.c_str()))
      return false;
    if (variant == Variant::SinglePhase) {
      std::filesystem::copy(std::string(WTXUPS_SOURCE_DIR) + "/Gif_one", folder_.Path() + "Gif_one");
    }
    WtxUps::PageContext ctx;
    ctx.variant = variant;
    ctx.db = pdb_.get();
    parent_.resize(900, 640);
    page_ = new WtxUps::CSignalLampDlg(&parent_, ctx);
    page_->ShowPage(5);
    page_->SetDevice(2);
    return true;
  }
  void TearDown() override { delete page_; }
  void Value(int para, short v, UINT kind = 6) {
    CVxkData d;
    d.SetID(VxMakeDataID(2, kind, para));
    d.Set_int(v);
    page_->OnDeviceData(para, d);
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> t;
    for (int i = 0; i < 4; ++i) t.push_back(page_->LampShown(i) ? page_->LampText(i) : "-");
    return t;
  }
  std::vector<int> States() {
    std::vector<int> s;
    for (int i = 0; i < 5; ++i) s.push_back(page_->LampState(i));
    return s;
  }

  std::unique_ptr<wtest::SchemaDatabase> db_;
  std::unique_ptr<CVxDB> pdb_;
  QWidget parent_;
  WtxUps::CSignalLampDlg* page_ = nullptr;
};

#define MAKE_OR_SKIP(v)                                               \
  do {                                                                \
    if (!wtest::FindTestDatabase()) {                                 \
      if (wtest::RunningInCI()) FAIL() << "test database missing";    \
      GTEST_SKIP() << "no test database";                             \
    }                                                                 \
    ASSERT_TRUE(Make(v));                                             \
  } while (0)

TEST_F(SignalLampTest, FirstFourInputsInIdOrderFollowTheirValues) {
  for (Variant v : {Variant::ThreePhase, Variant::SinglePhase}) {
    SCOPED_TRACE(v == Variant::ThreePhase ? "three" : "single");
    delete page_;
    page_ = nullptr;
    MAKE_OR_SKIP(v);
    EXPECT_EQ(page_->geometry(), QRect(815, 40, 85, 610));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Smoke", "Water", "Door 1", "Door 2"}));
    EXPECT_EQ(States(), (std::vector<int>{2, 2, 2, 2, 2}));
    ASSERT_TRUE(wtest::SaveScreenshot(*page_, v == Variant::ThreePhase ? "CSignalLampDlg_three_unknown"
                                                                      : "CSignalLampDlg_single_unknown"));
    struct {
      int para;
      short value;
      UINT kind;
      std::vector<int> states;
      std::vector<std::string> texts;
    } steps[] = {
        {36736, 1, 6, {1, 2, 2, 2, 2}, {"Smoke alarm", "Water", "Door 1", "Door 2"}},
        {36736, 2, 6, {1, 2, 2, 2, 2}, {"Smoke alarm", "Water", "Door 1", "Door 2"}},
        {36736, 0, 6, {0, 2, 2, 2, 2}, {"Smoke clear", "Water", "Door 1", "Door 2"}},
        {36741, 1, 6, {0, 2, 2, 1, 2}, {"Smoke clear", "Water", "Door 1", "Door 2 open"}},
        {36744, 1, 6, {0, 2, 2, 1, 2}, {"Smoke clear", "Water", "Door 1", "Door 2 open"}},  // fifth input
        {36737, 1, 6, {0, 2, 2, 1, 2}, {"Smoke clear", "Water", "Door 1", "Door 2 open"}},  // type 1
        {36740, 1, 5, {0, 2, 2, 1, 2}, {"Smoke clear", "Water", "Door 1", "Door 2 open"}},  // a rating
        {36767, 0, 6, {0, 2, 2, 1, 0}, {"Smoke clear", "Water", "Door 1", "Door 2 open"}},
        {36742, 0, 6, {0, 2, 0, 1, 0}, {"Smoke clear", "Water", "Door 1 closed", "Door 2 open"}},
    };
    for (const auto& s : steps) {
      Value(s.para, s.value, s.kind);
      EXPECT_EQ(States(), s.states) << s.para << "=" << s.value;
      EXPECT_EQ(Texts(), s.texts) << s.para << "=" << s.value;
    }
    if (v == Variant::SinglePhase) {
      for (int id : {3057, 3059, 3061, 3063, 3065}) {
        auto* pic = dynamic_cast<CPictureEx*>(page_->findChild<QWidget*>(QString::number(id)));
        ASSERT_NE(pic, nullptr) << id;
        EXPECT_TRUE(pic->IsLoaded()) << id;
      }
    }
    ASSERT_TRUE(wtest::SaveScreenshot(*page_, v == Variant::ThreePhase ? "CSignalLampDlg_three_alarm"
                                                                      : "CSignalLampDlg_single_alarm"));
  }
}

TEST_F(SignalLampTest, FailedQueryHidesEveryInputLamp) {
  MAKE_OR_SKIP(Variant::ThreePhase);
  ASSERT_EQ(db_->Execute("drop table t_devsignalparam"), "");
  page_->SetDevice(2);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"-", "-", "-", "-"}));
  Value(36736, 1);
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 2, 2, 2}));
}

}  // namespace
}  // namespace upstest

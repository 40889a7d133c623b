#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include "VxGUI/VxSysTray.h"

namespace {

using namespace std::chrono_literals;

// Records what the icon shows; clicks are delivered by the test.
class FakeTray : public CTrayBackend {
 public:
  struct State {
    bool available = true;
    bool refuse = false;
    bool shown = false;
    QString tip;
    qint64 icon = 0;
    int shows = 0;
  };
  explicit FakeTray(State* s) : s_(s) {}
  bool Available() override { return s_->available; }
  bool Show(const QIcon& icon, const QString& tip) override {
    if (s_->refuse) return false;
    s_->shown = true;
    s_->tip = tip;
    s_->icon = icon.cacheKey();
    ++s_->shows;
    return true;
  }
  void Hide() override { s_->shown = false; }
  State* s_;
};

class SysTrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CVxSysTray::SetBackendFactory([this] {
      auto b = std::make_unique<FakeTray>(&state_);
      backend_ = b.get();
      return b;
    });
    CVxSysTray::SetMainWindow(&main_);
  }
  void TearDown() override {
    CVxSysTray::SetBackendFactory(nullptr);
    CVxSysTray::SetMainWindow(nullptr);
  }
  FakeTray::State state_;
  FakeTray* backend_ = nullptr;
  QMainWindow main_;
  QIcon icon_;
};

TEST_F(SysTrayTest, TooltipOf63IsTakenAnd64IsNot) {
  const std::string t63(63, 'a'), t64(64, 'b');
  CVxSysTray tray;
  ASSERT_EQ(tray.Create(t63.c_str(), &icon_, 130), 1);
  EXPECT_EQ(state_.tip.toStdString(), t63);
  EXPECT_EQ(tray.SetToolTip(t64.c_str()), 1);
  EXPECT_EQ(state_.tip, QString());
  EXPECT_EQ(tray.SetToolTip(nullptr), 0);
}

TEST_F(SysTrayTest, CallsBeforeTheIconWasAcceptedFail) {
  struct Case {
    const char* call;
    std::function<int(CVxSysTray&)> run;
    int beforeCreate;   // no hidden window yet
    int afterRefusal;   // Create made the window, the shell refused the icon
  };
  const Case cases[] = {
      {"SetIcon", [this](CVxSysTray& t) { return t.SetIcon(&icon_); }, 0, 0},
      {"SetToolTip", [](CVxSysTray& t) { return t.SetToolTip("x"); }, 0, 0},
      {"SetMenu", [](CVxSysTray& t) { return t.SetMenu(5); }, 0, 0},
      {"Animate", [](CVxSysTray& t) { return t.Animate(500, 0); }, 0, 1},
      {"StopAnimation", [](CVxSysTray& t) { return t.StopAnimation(); }, -1, 0},
  };
  for (const Case& c : cases) {
    CVxSysTray tray;
    EXPECT_EQ(c.run(tray), c.beforeCreate) << c.call << " before Create";
    state_.available = false;  // no notification area: refused cleanly
    EXPECT_EQ(tray.Create("tip", &icon_, 130), 0);
    EXPECT_EQ(c.run(tray), c.afterRefusal) << c.call << " after a refused Create";
    state_.available = true;
  }
}

TEST_F(SysTrayTest, HideThenShowKeepsTheTooltip) {
  CVxSysTray tray("Wattlore", &icon_, 130);
  tray.HideIcon();
  EXPECT_FALSE(state_.shown);
  EXPECT_TRUE(tray.IsHidden());
  tray.ShowIcon();
  EXPECT_TRUE(state_.shown);
  EXPECT_EQ(state_.tip, "Wattlore");
  EXPECT_FALSE(tray.IsHidden());
}

TEST_F(SysTrayTest, AnimationCyclesAndStopsAfterItsDuration) {
  auto now = std::chrono::steady_clock::now();
  CVxSysTray tray("t", &icon_, 130);
  tray.SetClock([&] { return now; });
  QIcon a(QPixmap(4, 4)), b(QPixmap(5, 5)), c(QPixmap(6, 6));
  EXPECT_EQ(tray.SetIconList(&a), 0);
  EXPECT_EQ(tray.SetIconList(&b), 1);
  EXPECT_EQ(tray.SetIconList(&c), 2);
  ASSERT_EQ(tray.Animate(500, 3), 1);
  std::vector<int> shown;
  for (int tick = 1; tick <= 10 && tray.IsAnimating(); ++tick) {
    now += 500ms;
    tray.OnTimer();
    if (tray.IsAnimating()) shown.push_back(tray.CurrentIconIndex());
  }
  // Icons 2, 3, 1, 2, ... until the first tick after more than three whole seconds.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2, 0, 1}));
  EXPECT_FALSE(tray.IsAnimating());
  EXPECT_EQ(state_.icon, b.cacheKey());  // the icon stays as it was
  EXPECT_EQ(tray.StopAnimation(), 0);
  ASSERT_EQ(tray.Animate(500, 0), 1);
  EXPECT_EQ(tray.StopAnimation(), 1);  // a running timer was killed
  EXPECT_FALSE(tray.IsAnimating());
}

TEST_F(SysTrayTest, MenuOnlyWhileTheOwnerIsEnabledAndDoubleClickRunsTheFirstCommand) {
  QMenu bar;
  QMenu* popup = bar.addMenu("Tray");
  QAction* open = popup->addAction("Open");
  open->setData(32771);
  popup->addAction("Exit")->setData(40002);
  CVxSysTray::RegisterMenu(130, &bar);
  int opened = 0;
  QObject::connect(open, &QAction::triggered, [&] { ++opened; });

  CVxSysTray tray("t", &icon_, 130);
  main_.setEnabled(false);  // a modal dialog is open
  backend_->onClick(CTrayBackend::Click::Context);
  EXPECT_FALSE(popup->isVisible());
  backend_->onClick(CTrayBackend::Click::DoubleClick);
  EXPECT_EQ(opened, 0);

  main_.setEnabled(true);
  backend_->onClick(CTrayBackend::Click::DoubleClick);
  EXPECT_EQ(opened, 1);
  backend_->onClick(CTrayBackend::Click::Context);
  EXPECT_TRUE(popup->isVisible());
  popup->hide();
}

// Subclasses get the activations as the mouse handlers they map to.
TEST_F(SysTrayTest, ActivationsReachTheMappedHandlers) {
  struct Recording : CVxSysTray {
    std::vector<std::string> calls;
    void OnRButtonUp(UINT id, QPoint) override { calls.push_back("RUp " + std::to_string(id)); }
    void OnLButtonUp(UINT, QPoint) override { calls.push_back("LUp"); }
    void OnLButtonDblClk(UINT, QPoint) override { calls.push_back("LDbl"); }
    void OnMButtonUp(UINT, QPoint) override { calls.push_back("MUp"); }
  } tray;
  tray.Create("t", &icon_, 7);
  tray.SetMenu(9);
  for (auto c : {CTrayBackend::Click::Context, CTrayBackend::Click::Trigger, CTrayBackend::Click::DoubleClick,
                 CTrayBackend::Click::Middle})
    backend_->onClick(c);
  EXPECT_EQ(tray.calls, (std::vector<std::string>{"RUp 9", "LUp", "LDbl", "MUp"}));
}

}  // namespace

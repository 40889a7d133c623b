#include <QAction>
#include <QDialog>
#include <QMenu>

#include "MonitorFixture.h"
#include "MonitorIds.h"
#include "SysTraySE.h"

namespace {

class TrayTest : public mtest::MonitorTest {};

QMenu* Popup(CMainFrame& frame) {
  for (QAction* a : frame.TrayMenu()->actions())
    if (a->menu()) return a->menu();
  return nullptr;
}

TEST_F(TrayTest, RightClickPopsUpTheTrayMenuUnlessADialogIsOpen) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  WriteSettings(server, db.Name());
  TakeServiceMark();
  UseFakeTray();
  CMainFrame frame;
  ASSERT_EQ(frame.Create(), 0);
  ASSERT_NE(frame.Tray(), nullptr);
  ASSERT_NE(mtest::FakeTray::last, nullptr);
  EXPECT_TRUE(mtest::FakeTray::last->shown);
  QMenu* popup = Popup(frame);
  ASSERT_NE(popup, nullptr);
  std::vector<std::pair<UINT, bool>> items;
  for (QAction* a : popup->actions()) items.emplace_back(a->isSeparator() ? 0 : a->data().toUInt(), a->isEnabled());
  EXPECT_EQ(items, (std::vector<std::pair<UINT, bool>>{{ID_TRAY_STATUS, true},
                                                       {ID_TRAY_SAVEDFILES, true},
                                                       {0, true},
                                                       {ID_HELP_TOPICS, false},
                                                       {ID_APP_ABOUT, true},
                                                       {0, true},
                                                       {ID_APP_EXIT, true}}));
  frame.show();
  {
    QDialog modal(&frame);
    modal.setModal(true);
    modal.show();
    mtest::FakeTray::last->onClick(CTrayBackend::Click::Context);
    EXPECT_FALSE(popup->isVisible());
  }
  mtest::FakeTray::last->onClick(CTrayBackend::Click::Context);
  EXPECT_TRUE(popup->isVisible());
  popup->hide();

  // Status... brings a hidden window back.
  frame.close();
  ASSERT_TRUE(frame.isHidden());
  popup->actions()[0]->trigger();
  EXPECT_TRUE(frame.isVisible());
  // Exit asks first.
  prompt.Answer(IDCANCEL);
  popup->actions().back()->trigger();
  ASSERT_TRUE(wtest::SpinUntil([&] { return !prompt.Boxes().empty(); }));
  EXPECT_FALSE(frame.IsDestroyed());

  PostMessage(frame.Handle(), WM_CLOSE, CLOSE_QUIETLY, 0);
  ASSERT_TRUE(wtest::SpinUntil([&] { return frame.IsDestroyed(); }));
  EXPECT_FALSE(mtest::FakeTray::last && mtest::FakeTray::last->shown);
}

}  // namespace

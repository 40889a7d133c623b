// Window message 1912 from the page libraries, the settings dialog and the tree.
#include "CommandRig.h"
#include "IClientManage.h"
#include "WarnStates.h"

namespace {

using mtest::CommandTest;

WPARAM Notify(UINT sub, int w) { return (static_cast<WPARAM>(sub) << 16) | static_cast<WPARAM>(w & 0xFFFF); }

// The client library: the port changes it is told of.
class PortRecorder : public IClientManage {
 public:
  explicit PortRecorder(std::vector<std::string>* calls) : calls_(calls) {}
  int Initialize() override { return 1; }
  int ChangePort(int port, BYTE server) override {
    calls_->push_back(std::to_string(port) + "," + std::to_string(server));
    return 1;
  }
  int GetAllClient(std::vector<tagCLIENTCFG>&) override { return 1; }
  int CfgClient(tagCLIENTCFG*) override { return 1; }

 private:
  std::vector<std::string>* calls_;
};

class FrameMessageTest : public CommandTest {
 protected:
  LRESULT Send(UINT sub, int w, LPARAM l) { return SendMessage(frame->Handle(), WM_FRAME_NOTIFY, Notify(sub, w), l); }
  void ClearRecords() {
    tree.calls.clear();
    tree.selected.clear();
    view.notices.clear();
    view.shows.clear();
  }
};

TEST_F(FrameMessageTest, AddedDeviceTakesTheAnnouncedType) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db);
  ClearRecords();
  // The type is announced for a device only.
  struct {
    int type, id;
    int pending;
  } announcements[] = {{12, 7, 12}, {10, 0, 12}, {10, 3000, 12}, {10, 4000, 12}, {10, 2999, 10}, {12, 1, 12}};
  for (const auto& a : announcements) {
    Send(FN_DEVICE_TYPE, a.type, a.id);
    EXPECT_EQ(frame->PendingType(), a.pending) << a.id;
  }
  EXPECT_EQ(Send(FN_ITEM_ADD, 3002, 7), 0);
  EXPECT_EQ(frame->IdTypes().at(7), 12);
  EXPECT_EQ(tree.calls, std::vector<std::string>{"3002,0,7,0,"});
  EXPECT_NE(frame->WarnStates().State(7), nullptr);
  EXPECT_EQ(view.notices, std::vector<std::string>{"7,12,0"});
}

TEST_F(FrameMessageTest, ChangedCurrentItemIsOpenedAgainOnItsStatusChart) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db);
  struct {
    const char* name;
    int cur;    // the item shown
    int known;  // the item the tree finds
    int changed;
    std::vector<int> selected;
    const char* show;
  } cases[] = {
      {"current device", 1, 1, 1, {1, 1}, "1,-13,0,12,1"},
      {"current gone from the tree", 1, 0, 1, {1, 3001}, "1,-13,0,12,1"},
      {"another device", 3, 3, 1, {3, 1}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.cur, 1);
    frame->OnCommand(ID_VIEW_AREASTATUS, 0);
    Send(FN_DEVICE_TYPE, 12, c.changed);
    ClearRecords();
    tree.known = c.known;
    Send(FN_ITEM_UPDATE, 3001, c.changed);
    EXPECT_EQ(tree.calls, std::vector<std::string>{"3001,1," + std::to_string(c.changed) + ",0,"});
    // The reopening selects its device once more.
    std::vector<int> selected = c.selected;
    if (*c.show) selected.push_back(c.changed);
    EXPECT_EQ(tree.selected, selected);
    EXPECT_EQ(view.shows, *c.show ? std::vector<std::string>{c.show} : std::vector<std::string>{});
    EXPECT_EQ(frame->ViewMode(), *c.show ? -13 : -10);
    // The type of a device cannot change: the map keeps it.
    EXPECT_EQ(frame->IdTypes().at(1), 1);
  }
}

TEST_F(FrameMessageTest, DeletedItemsLeaveTheMapAndSelectTheirParent) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db);
  Send(FN_DEVICE_TYPE, 12, 3);
  ASSERT_NE(frame->WarnStates().State(3), nullptr);
  ClearRecords();
  Send(FN_ITEM_DELETE, 0, 3);
  EXPECT_EQ(frame->IdTypes().count(3), 0u);
  EXPECT_EQ(tree.calls, std::vector<std::string>{"3002,2,3,0,"});  // device 3 is in the office
  EXPECT_EQ(tree.selected, std::vector<int>{3002});
  EXPECT_EQ(frame->WarnStates().State(3), nullptr);
  EXPECT_EQ(view.notices, std::vector<std::string>{"3,12,2"});

  ClearRecords();
  Send(FN_ITEM_DELETE, 0, 3002);
  EXPECT_EQ(tree.calls, std::vector<std::string>{"0,2,3002,0,"});
  EXPECT_EQ(tree.selected, std::vector<int>{0});
  EXPECT_TRUE(view.notices.empty());
}

TEST_F(FrameMessageTest, PageSelectionsCountOnlyWhileLoggedIn) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db);
  Send(FN_ITEM_SELECT, 3001, 0);
  EXPECT_EQ(frame->SelectedID(), 3000);
  EXPECT_EQ(frame->SelectedKind(), 'r');
  LogIn();
  struct {
    int w;
    LPARAM l;
    int sel;
    char kind;
    int type;
    UINT enabled, disabled;
  } cases[] = {
      {3001, 0, 3001, 'a', 0, ID_AREA_MODIFY, ID_DEV_MODIFY},
      {5, (12 << 16) | 5, 5, 'd', 12, ID_DEV_MODIFY, ID_AREA_MODIFY},
      {3000, 0, 3000, 'r', 12, ID_AREA_ADD, ID_AREA_DELETE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    Send(FN_ITEM_SELECT, c.w, c.l);
    EXPECT_EQ(frame->SelectedID(), c.sel);
    EXPECT_EQ(frame->SelectedKind(), c.kind);
    EXPECT_EQ(frame->SelectedType(), c.type);
    EXPECT_EQ(frame->CurrentID(), 3000);  // the view keeps its item
    EXPECT_TRUE(Actions(c.enabled)[0]->isEnabled());
    EXPECT_FALSE(Actions(c.disabled)[0]->isEnabled());
  }
  // An area opened in the page becomes the current item.
  Send(FN_AREA_OPEN, 0, 3002);
  EXPECT_EQ(frame->SelectedID(), 3002);
  EXPECT_EQ(frame->CurrentID(), 3002);
}

TEST_F(FrameMessageTest, PortChangesReachTheClientLibrary) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  std::vector<std::string> ports;
  MonitorEnv().createClientManage = [&]() -> IClientManage* { return new PortRecorder(&ports); };
  StartFrame(server, db);
  Send(FN_SERVER_PORT, 0, 7102);
  Send(FN_CLIENT_PORT, 0, 7103);
  EXPECT_EQ(ports, (std::vector<std::string>{"7102,1", "7103,0"}));
}

TEST_F(FrameMessageTest, PortChangesWithoutTheClientLibraryAndOtherSubCommandsDoNothing) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  StartFrame(server, db);
  Select(1, 1);
  ClearRecords();
  auto types = frame->IdTypes();
  for (UINT sub : {UINT(FN_SERVER_PORT), UINT(FN_CLIENT_PORT), 3u, 34u, 99u, 0xFFFFu}) {
    SCOPED_TRACE(sub);
    EXPECT_EQ(Send(sub, 3001, 2), 0);
    EXPECT_EQ(frame->SelectedID(), 1);
    EXPECT_EQ(frame->CurrentID(), 1);
    EXPECT_EQ(frame->PendingType(), 0);
  }
  EXPECT_EQ(frame->IdTypes(), types);
  EXPECT_TRUE(tree.calls.empty());
  EXPECT_TRUE(tree.selected.empty());
  EXPECT_TRUE(view.notices.empty());
  EXPECT_TRUE(view.shows.empty());
}

}  // namespace

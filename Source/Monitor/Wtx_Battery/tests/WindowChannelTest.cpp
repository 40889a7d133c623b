// The battery window made and initialised as the plug-in object does it, on the suite's
// database, with a publisher on the channel: the signal list on view 3 as values and
// presence words arrive, and values that come while a box is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <initializer_list>
#include <map>
#include <thread>

#include "BatteryChannel.h"
#include "PlugCore/PlugMsgClient.h"
#include "PlugDlg.h"
#include "VxGUI/Prompt.h"
#include "VxSettings/CommonUtil.h"
#include "WattloreTesting/QtTestSupport.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/Screenshot.h"

namespace WtxBattery {
namespace {

constexpr int kType = 12, kDev = 41;

class BatteryWindowChannelTest : public BatteryChannelTest {
 protected:
  // Makes the window in `host_` and shows the bank on `view`; what failed, else empty.
  std::string Open(const wtest::TestDatabase& server, wtest::SchemaDatabase& db, int view) {
    const std::string rows =
        "insert into t_ambrel (ab_id,ab_name,ab_t_id,a_id,ab_ip,ab_enable) values "
        "(41,'蓄电池组 A',12,3001,'127.0.0.41',1);"
        "update t_area set a_name='机房一' where a_id=3001;"
        "delete from t_listshowtype where ab_t_id=12;"
        "insert into t_listshowtype (ab_t_id,ls_id,ls_name,ls_type) values "
        "(12,9001,'组参数',1),(12,9002,'单体 1',11),(12,9003,'单体 34',44);"
        "insert into t_param (p_id,ab_t_id,p_cmdup,p_adjustk,p_index,p_fielddesc,p_unit,p_memo,ls_type,p_listshow) "
        "values (5,12,6,0.1,101,'第1组总电压','V','',1,1),(12,12,6,0.1,102,'第2组总电压','V','',1,1),"
        "(129,12,6,0.1,103,'单体1电压','V','',11,1),(32902,12,6,1,104,'单体1电流方向','','',11,1),"
        "(657,12,6,0.1,105,'单体34电压','V','',44,1)";
    if (std::string e = db.Execute(rows); !e.empty()) return e;
    if (!Prepare(server, db.Name())) return "no publisher";
    host_.resize(900, 624);
    dlg_ = new CPlugDlg(&host_);
    if (!dlg_->Init(&host_, kType)) return "Init failed";
    host_.show();
    dlg_->Show(7, kDev, view, 5);
    return "";
  }
  // The presence words that hold exactly `params` (1..32767: bit p - 1; above: bit p),
  // with every word of `clear` written as 0 unless one of them lies there.
  static std::vector<CVxkData> Presence(std::initializer_list<int> params, std::initializer_list<int> clear = {}) {
    std::map<int, DWORD> words;
    for (int w : clear) words[w] = 0;
    for (int p : params) {
      const int b = p >= 1 && p < 32768 ? p - 1 : p;
      words[b / 32] |= 1u << (b % 32);
    }
    std::vector<CVxkData> items;
    for (const auto& [w, v] : words) items.push_back(L(kDev, 6, static_cast<UINT>(29441 + w), static_cast<long>(v)));
    return items;
  }
  static std::vector<CVxkData> Join(std::vector<CVxkData> a, const std::vector<CVxkData>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  QWidget host_;
  CPlugDlg* dlg_ = nullptr;  // a child of host_
};

TEST_F(BatteryWindowChannelTest, TheListOnViewThreeFollowsTheChannelAndThePresenceWords) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(Open(server, db, 3), "");
  CUPSListCtrl* list = dlg_->ListPage()->List();
  auto text = [&](UINT p) -> std::string {
    plugcore::CGridRow* row = list->RowOf((6u << 16) | p);
    const plugcore::CGridRowData* rec = row ? list->GetRowData(row) : nullptr;
    return !rec ? "(no row)" : rec->m_subTexts.empty() ? "" : rec->m_subTexts[0];
  };
  // The counts lay out three groups of 33; the list shows group 1, cells 1..33.
  Send({L(kDev, 6, 1, 100), L(kDev, 6, 2, 3)});
  ASSERT_TRUE(wtest::SpinUntil([&] { return text(5) == "?"; }));
  EXPECT_EQ(text(129), "?");
  EXPECT_EQ(text(32902), "?");
  EXPECT_EQ(text(12), "(no row)") << "group 2's figure";
  EXPECT_EQ(text(657), "(no row)") << "cell 34 is in group 2";

  // Shown on view 3 before the device reported anything, the list learns the present
  // parameters from the live words: 436.0 with the factor 0.1, not 4360.0.
  Send(Join(Presence({5, 32902}), {L(kDev, 6, 129, 132), L(kDev, 6, 5, 4360),
                                    CVxkData(short(1), VxMakeDataID(kDev, 6, 32902))}));
  ASSERT_TRUE(wtest::SpinUntil([&] { return text(5) == "436.0" && text(32902) == "Discharging"; }))
      << text(5) << " " << text(32902);
  EXPECT_EQ(text(129), "?") << "an absent parameter's value does not reach the list";

  // 129 comes, 5 goes; the next values follow the new words.
  Send(Join(Presence({32902, 129}, {0}), {L(kDev, 6, 5, 4400), L(kDev, 6, 129, 133)}));
  ASSERT_TRUE(wtest::SpinUntil([&] { return text(129) == "13.3"; })) << text(129);
  EXPECT_EQ(text(5), "436.0") << "no longer present: its new value is not shown";
  EXPECT_EQ(list->GetFactor(5, 6), 1.0f);
  EXPECT_EQ(list->GetFactor(129, 6), 0.1f);

  // Group 2 on its button: its figure and cell 34, from the window's cache.
  Send(Join(Presence({32902, 129, 12, 657}), {L(kDev, 6, 12, 4410), L(kDev, 6, 657, 131)}));
  ASSERT_TRUE(wtest::SpinUntil([&] {
    CVxkData v;
    return dlg_->m_nParamBits[20] != 0 && dlg_->Client()->GetValue(kDev, VxMakeDataID(kDev, 6, 657), v) == TRUE;
  }));
  dlg_->Button(2)->click();
  EXPECT_EQ(dlg_->m_nCurGroup, 2);
  EXPECT_EQ(text(12), "441.0");
  EXPECT_EQ(text(657), "13.1");
  EXPECT_EQ(text(129), "(no row)");
  // For the picture: the links up, the installation date, both folders open.
  Send({L(kDev, 6, 3, 0x070330), L(kDev, 6, 0x801F, 0), L(kDev, 15, 0x1005, 0)});
  ASSERT_TRUE(wtest::SpinUntil([&] {
    return dlg_->m_strInstall == "Installation time:07/03/30" && dlg_->LampState(28027) == CPlugDlg::kGreen;
  }));
  list->UpdateRowCells(list->GetRowAt(1), 1);
  list->UpdateRowCells(list->GetRowAt(3), 3);
  EXPECT_TRUE(wtest::SaveScreenshot(*dlg_, "Wtx_Battery_window_list_view"));
}

TEST_F(BatteryWindowChannelTest, ValuesSentWhileABoxIsOpenAreAllShown) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchemaAndFixtures);
  ASSERT_EQ(Open(server, db, 1), "");
  CBatStatusDlg* page = dlg_->StatusPage();
  Send(Join({L(kDev, 6, 1, 100), L(kDev, 6, 2, 3)}, CellPresence(kDev)));
  ASSERT_TRUE(wtest::SpinUntil([&] { return page->List()->count() == 33; }));
  // Fewer messages than the channel's ring holds, so none can be overwritten however
  // long the window takes.
  constexpr int kCells = 24;
  auto icons = [&] {
    std::vector<int> out;
    const std::vector<int> cells = page->RowCells();
    for (int row = 0; row < static_cast<int>(cells.size()) && cells[size_t(row)] <= kCells; ++row)
      out.push_back(page->List()->item(row)->data(CCommonUtil::kItemImageRole).toInt());
    return out;
  };
  auto flood = [&](int flag, short value, std::atomic<int>& sent) {
    for (int c = 1; c <= kCells; ++c) {
      CVxkDataGroup g;
      g.Add(CellFlag(kDev, c, flag, value));
      if (publisher->SendMsg(g, 0) == 1) ++sent;
    }
  };
  ASSERT_EQ(icons(), std::vector<int>(kCells, 0));

  // The suite's modal box runs its own event loop: the cells come online while it is
  // open, one message each. It closes once all are shown (or, failing, after 10 s).
  vxgui::CPrompt::Install(nullptr);
  std::atomic<int> sent{0};
  std::thread publisherThread;
  bool shownWhileOpen = false;
  QElapsedTimer open;
  QTimer closer;
  closer.setInterval(0);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (!publisherThread.joinable()) {
      open.start();
      publisherThread = std::thread([&] { flood(5, 0, sent); });
    }
    shownWhileOpen = sent == kCells && icons() == std::vector<int>(kCells, 1);
    if (shownWhileOpen || open.hasExpired(10000)) box->done(QMessageBox::Ok);
  });
  closer.start();
  EXPECT_EQ(vxgui::MessageBox("Load Plug:Wtx_Other.so FAiled"), IDOK);
  closer.stop();
  if (publisherThread.joinable()) publisherThread.join();
  EXPECT_EQ(sent.load(), kCells);
  EXPECT_TRUE(shownWhileOpen) << "icons at the end: " << ::testing::PrintToString(icons());

  // A box that keeps the GUI thread from handling anything: the window's values wait
  // on the channel, nothing is applied off the GUI thread, and all arrive after it.
  wtest::AnsweringPrompt busy;
  std::atomic<int> sentBusy{0};
  std::vector<int> whileBusy;
  busy.onBox = [&](const wtest::AnsweringPrompt::Box&) {
    std::thread t([&] { flood(4, 1, sentBusy); });
    t.join();
    whileBusy = icons();
  };
  vxgui::MessageBox("Load Plug:Wtx_Other.so FAiled");
  EXPECT_EQ(sentBusy.load(), kCells);
  EXPECT_EQ(whileBusy, std::vector<int>(kCells, 1));
  EXPECT_TRUE(wtest::SpinUntil([&] { return icons() == std::vector<int>(kCells, 4); }))
      << ::testing::PrintToString(icons());
  // One row per cell, the layout as the counts say.
  EXPECT_EQ(page->List()->count(), 33);
  EXPECT_EQ(dlg_->m_mapGroup.size(), 3u);
  EXPECT_EQ(dlg_->m_strTotal, "Total items:100");
}

}  // namespace
}  // namespace WtxBattery

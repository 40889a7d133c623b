// What the event page's tests share: a schema database with the page's definitions and
// devices, the monitor's arrays, and a page on them.
#pragma once

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "HisEventDlg.h"
#include "VxDB.h"
#include "VxSettings/CommonUtil.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"

namespace evtest {

// The range every test lists: events are written on 2026-12-20.
inline const QDate kStart(2026, 12, 18), kEnd(2026, 12, 22);

struct Event {
  Event(int ab, int wd, int v, std::string t = "2026-12-20 08:00:00", int confirmed = 0, int user = 0,
        std::string confirmTime = "", std::string text = "")
      : ab_id(ab), wd_id(wd), value(v), time(std::move(t)), affirm(confirmed), u_id(user),
        affirmTime(std::move(confirmTime)), memo(std::move(text)) {}
  int ab_id, wd_id, value;
  std::string time;
  int affirm, u_id;
  std::string affirmTime, memo;
};

class EventPageTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    auto server = wtest::FindTestDatabase();
    if (!server) {
      if (wtest::RunningInCI()) FAIL() << "test database missing: run scripts/test-db start";
      GTEST_SKIP() << "no test database";
    }
    server_ = *server;
    db_ = std::make_unique<wtest::SchemaDatabase>(server_);
    ASSERT_EQ(db_->Error(), "");
    // Definitions for every device type (-1): device events of classes 4, 3 and 2, a
    // communication event and a signal-board input.
    ASSERT_EQ(Sql("DELETE FROM t_warndefine;"
                  "INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, wd_name, wd_cancelname, wd_level, "
                  "wd_cancellevel) VALUES (101, 6, -1, 'Mains failure', 'Mains restored', 4, 1),"
                  "(102, 20, -1, 'Battery low', 'Battery normal', 3, 1),"
                  "(103, 25, -1, 'Overload', 'Overload cleared', 2, 2),"
                  "(104, 995, -1, 'Communication lost', 'Communication restored', 3, 1),"
                  "(105, 975, -1, 'Input 5 alarm', 'Input 5 normal', 2, 1);"
                  "INSERT INTO t_ambrel (ab_id, ab_name, ab_t_id, a_id) VALUES (7, 'UPS-7', 1, 3001);"
                  "INSERT INTO t_user (u_id, u_name) VALUES (12, 'Night operator')"),
              "");
    ASSERT_TRUE(m_db.Connect(db_->Name().c_str(), server_.Server().c_str(), server_.user.c_str(),
                             server_.password.c_str()));
    areas_ = {{3001, "Server room", 3000, 100, ""}, {3002, "Office", 3000, 100, ""}, {3003, "Empty", 3000, 100, ""}};
    devices_ = {Device(1, "UPS-A", 3001, 1), Device(2, "UPS-B", 3001, 10), Device(3, "Battery-C", 3002, 12),
                Device(7, "UPS-7", 3001, 1)};
  }

  static tag_simdev_info Device(int id, const char* name, int area, int type) {
    tag_simdev_info d;
    d.ab_id = id;
    d.ab_name = name;
    d.a_id = area;
    d.ab_t_id = type;
    d.ab_enable = 1;
    return d;
  }

  std::string Sql(const std::string& sql) { return db_->Execute(sql); }

  // Writes the events in order (el_id 1, 2, ... in a fresh table).
  void Write(const std::vector<Event>& events) {
    std::string sql;
    for (const Event& e : events)
      sql += std::string(sql.empty() ? "" : ",") + "(" + std::to_string(e.ab_id) + "," + std::to_string(e.wd_id) + "," +
             std::to_string(e.value) + ",'" + e.time + "'," + std::to_string(e.affirm) + "," + std::to_string(e.u_id) +
             "," + (e.affirmTime.empty() ? "NULL" : "'" + e.affirmTime + "'") + ",'" + e.memo + "')";
    ASSERT_EQ(Sql("INSERT INTO t_eventlist (ab_id, wd_id, el_value, el_time, el_isaffirm, u_id, el_affirmtime, "
                  "el_memo) VALUES " + sql),
              "");
  }
  // `n` alarms of device 1, one minute apart, memo "event <i>".
  void WriteMany(int n) {
    std::vector<Event> events;
    for (int i = 1; i <= n; ++i) {
      Event e{1, 6, 1};
      QDateTime t(QDate(2026, 12, 20), QTime(8, 0));
      e.time = t.addSecs(60 * i).toString("yyyy-MM-dd HH:mm:ss").toStdString();
      e.memo = "event " + std::to_string(i);
      events.push_back(e);
    }
    if (n > 0) Write(events);
  }

  // A page as the view makes it, shown for `id`.
  std::unique_ptr<CHisEventDlg> Page(int id, int user = 7) {
    auto page = std::make_unique<CHisEventDlg>();
    page->SetDB(&m_db);
    page->SetInfo(0, &areas_, &devices_);
    page->OnInitDialog();
    page->StartPicker()->setDate(kStart);
    page->EndPicker()->setDate(kEnd);
    page->ShowDlgWindow(id, 5, user);
    return page;
  }

  static std::vector<int> Ids(const CHisEventDlg& page) {
    std::vector<int> v;
    for (int r = 0; r < page.List()->topLevelItemCount(); ++r)
      v.push_back(page.List()->topLevelItem(r)->data(0, CCommonUtil::kItemDataRole).toInt());
    return v;
  }
  static std::vector<std::string> Row(const CHisEventDlg& page, int row) {
    std::vector<std::string> v;
    for (int c = 0; c < CHisEventDlg::COLUMNS; ++c) v.push_back(page.List()->topLevelItem(row)->text(c).toStdString());
    return v;
  }
  static std::vector<int> Descending(int from, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(from - i);
    return v;
  }
  int Opens() const { return m_db.GetStatementCounts().open; }

  wtest::TestDatabase server_;
  std::unique_ptr<wtest::SchemaDatabase> db_;
  CVxDB m_db;
  AreaArray areas_;
  DeviceArray devices_;
  wtest::AnsweringPrompt prompt_;
};

}  // namespace evtest

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EventFileThread.h"
#include "VxDB.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/WatchCapture.h"
#include "WebServer.h"

namespace {

// Runs passes on the test's thread.
class TestReader : public CEventFileThread {
 public:
  using CEventFileThread::CEventFileThread;
  void LoadAlarms() { ThreadEntry(); }
  void Pass() { Run(); }
};

struct Event {
  const char* time;
  int parameter;  // as the file has it: p_id - 0x8000
  int value;
};

std::string EventFile(const std::vector<Event>& events) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<histevent><AlarmTolCount>" +
                    std::to_string(events.size()) + "</AlarmTolCount>\n";
  for (size_t i = 0; i < events.size(); ++i) {
    char n[24];
    snprintf(n, sizeof n, "%03zu", i + 1);
    xml += std::string("<T00") + n + ">" + events[i].time + "</T00" + n + "><A00" + n + ">" +
           std::to_string(events[i].parameter) + "</A00" + n + "><C00" + n + ">" + std::to_string(events[i].value) +
           "</C00" + n + "><DES00" + n + ">alarm</DES00" + n + ">\n";
  }
  return xml + "</histevent>\n";
}

// Adapter 1 (type 1) at 127.0.0.1; parameter 1 of the file raises alarm 6, parameter 2
// alarm 7, parameter 3 maps to nothing (the installation's definitions give way).
constexpr const char* kConfiguration =
    "DELETE FROM t_warncond; DELETE FROM t_warndefine;"
    "INSERT INTO t_ambrel (ab_id, ab_name, ab_t_id, ab_ip, ab_enable, ab_delflag) VALUES (1, 'UPS-A', 1, "
    "'127.0.0.1', 1, 0);"
    "INSERT INTO t_param (p_index, p_id, ab_t_id, dt_id) VALUES (10, 32769, 1, 1), (11, 32770, 1, 1), "
    "(12, 32771, 1, 1);"
    "INSERT INTO t_warndefine (wd_index, wd_id, ab_t_id, dt_id) VALUES (1, 6, 1, 1), (2, 7, 1, 1);"
    "INSERT INTO t_warncond (wd_id, p_index) VALUES (6, 10), (7, 11)";

class EventFileTest : public wtest::ProgramFolderTest {
 protected:
  // Connects to the test database and makes the reader; false (with a failure) when it cannot.
  bool Open(const wtest::TestDatabase& server, wtest::SchemaDatabase& db) {
    db_ = &db;
    EXPECT_EQ(db.Execute(kConfiguration), "");
    if (!vxdb_.Connect(db.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str())) {
      ADD_FAILURE() << "cannot connect";
      return false;
    }
    NewReader(&lock_);
    return true;
  }
  // A reader that has read no file yet, with the alarm map loaded.
  TestReader* NewReader(std::recursive_mutex* lock) {
    reader_ = std::make_unique<TestReader>(&vxdb_, lock);
    reader_->SetHttpPort(web_.Port());
    reader_->SetNetworkWait(2000);
    reader_->LoadAlarms();
    return reader_.get();
  }
  // "wd_id time value" of every t_eventlist row of adapter 1 after row `after`, in order.
  std::string Events(int after = 0) {
    return db_
        ->Scalar("select group_concat(concat(wd_id, ' ', el_time, ' ', el_value) order by el_id separator ' | ') "
                 "from t_eventlist where ab_id = 1 and el_id > " +
                 std::to_string(after))
        .value_or("");
  }
  std::string Intervals() {
    return db_
        ->Scalar("select group_concat(concat(wd_id, ' ', we_occurtime, ' ', we_canceltime) order by we_id separator "
                 "' | ') from t_warnevent where ab_id = 1")
        .value_or("");
  }

  WebServer web_;
  CVxDB vxdb_;
  std::recursive_mutex lock_;
  std::unique_ptr<TestReader> reader_;
  wtest::SchemaDatabase* db_ = nullptr;
  wtest::WatchCapture watch_;
};

const std::vector<Event> kThreeEvents = {
    {"2024-03-05 07:00:00", 1, 1},  // alarm 6 raised
    {"2024-3-5 8:0:0", 1, 0},       // alarm 6 ended
    {"2024-03-05 09:00:00", 2, 1},  // alarm 7 raised
    {"2024-03-05 09:30:00", 3, 1},  // no alarm: skipped
};

TEST_F(EventFileTest, RecordsWhatIsNewSinceTheStoredLastEvent) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  const std::string e1 = "6 2024-03-05 07:00:00 1", e2 = "6 2024-03-05 08:00:00 0", e3 = "7 2024-03-05 09:00:00 1";
  struct Case {
    const char* what;
    const char* stored;  // a t_eventlist row "wd_id, 'time', value" of the adapter, or null
    std::string recorded;
  } cases[] = {
      {"nothing stored: all later than the start of 1970", nullptr, e1 + " | " + e2 + " | " + e3},
      {"stored event is in the file", "6, '2024-03-05 08:00:00', 0", e3},
      {"stored event is the file's last", "7, '2024-03-05 09:00:00', 1", ""},
      {"stored time with another alarm", "6, '2024-03-05 09:00:00', 1", e3},
      {"stored time with another value", "7, '2024-03-05 09:00:00', 0", e3},
      {"stored time between two events", "6, '2024-03-05 07:30:00', 1", e2 + " | " + e3},
      {"stored event later than all", "6, '2024-03-06 00:00:00', 0", e1 + " | " + e2 + " | " + e3},
  };
  ASSERT_TRUE(Open(server, db));
  web_.SetFile(EventFile(kThreeEvents));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(db.Execute("delete from t_eventlist; delete from t_warnevent"), "");
    int after = 0;
    if (c.stored) {
      ASSERT_EQ(db.Execute(std::string("insert into t_eventlist (ab_id, wd_id, el_time, el_value) values (1, ") +
                           c.stored + ")"),
                "");
      after = std::stoi(db.Scalar("select max(el_id) from t_eventlist").value_or("0"));
    }
    NewReader(&lock_)->Pass();
    EXPECT_EQ(Events(after), c.recorded);
  }
}

TEST_F(EventFileTest, IntervalsOpenAndClose) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  web_.SetFile(EventFile(kThreeEvents));
  reader_->Pass();
  // Alarm 6 opened and closed from the file; alarm 7 still open under the file's marker.
  EXPECT_EQ(Intervals(), "6 2024-03-05 07:00:00 2024-03-05 08:00:00 | 7 2024-03-05 09:00:00 0001-01-01 00:00:00");
}

TEST_F(EventFileTest, AnEndClosesOnlyAnIntervalOpenedFromAFile) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  struct Case {
    const char* cancel;  // the latest interval's cancel time, or null for none
    const char* after;
  } cases[] = {
      {"0001-01-01 00:00:00", "2024-03-05 08:00:00"},
      {"0000-01-01 00:00:00", "0000-01-01 00:00:00"},  // opened from a message
      {"2024-03-05 07:30:00", "2024-03-05 07:30:00"},  // already closed
      {nullptr, nullptr},
  };
  ASSERT_TRUE(Open(server, db));
  web_.SetFile(EventFile({{"2024-03-05 08:00:00", 1, 0}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cancel ? c.cancel : "none");
    ASSERT_EQ(db.Execute("delete from t_eventlist; delete from t_warnevent"), "");
    if (c.cancel) {
      // An older interval under the file's marker must be left alone whatever happens to the latest.
      ASSERT_EQ(db.Execute(std::string("insert into t_warnevent (wd_id, ab_id, we_occurtime, we_canceltime) values "
                                       "(6, 1, '2024-03-01 00:00:00', '0001-01-01 00:00:00'), "
                                       "(6, 1, '2024-03-05 07:00:00', '") +
                           c.cancel + "')"),
                "");
    }
    NewReader(nullptr)->Pass();  // a fresh reader compares with the database; no lock
    EXPECT_EQ(Events(), "6 2024-03-05 08:00:00 0");
    EXPECT_EQ(Intervals(), c.after ? std::string("6 2024-03-01 00:00:00 0001-01-01 00:00:00 | 6 2024-03-05 07:00:00 ") +
                                         c.after
                                   : "");
  }
}

TEST_F(EventFileTest, TheLastEventReadIsKeptUntilTheAdapterLeaves) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  // A second adapter that stays (and has no web server).
  ASSERT_EQ(db.Execute("insert into t_ambrel (ab_id, ab_t_id, ab_ip, ab_delflag) values (2, 1, '127.0.0.2', 0)"), "");
  web_.SetFile(EventFile(kThreeEvents));
  reader_->Pass();
  ASSERT_EQ(db.Execute("delete from t_eventlist"), "");
  // The unchanged file matches the event kept from the first pass: nothing new.
  reader_->Pass();
  EXPECT_EQ(Events(), "");
  // Gone for one pass: the kept event is dropped, the database is asked again.
  ASSERT_EQ(db.Execute("update t_ambrel set ab_delflag = 1 where ab_id = 1"), "");
  reader_->Pass();
  ASSERT_EQ(db.Execute("update t_ambrel set ab_delflag = 0 where ab_id = 1"), "");
  reader_->Pass();
  EXPECT_EQ(Events(), "6 2024-03-05 07:00:00 1 | 6 2024-03-05 08:00:00 0 | 7 2024-03-05 09:00:00 1");
  EXPECT_EQ(web_.Peer().Accepted(), 3u);
}

TEST_F(EventFileTest, RefusedFilesAndAddressesRecordNothing) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  const std::string good = EventFile(kThreeEvents);
  const std::string oversized = "<histevent>" + std::string(CHttpGetClient::MAX_CONTENT_LENGTH, ' ') + "</histevent>";
  struct Case {
    const char* what;
    const char* address;
    std::string file;
    std::string watch;
  } cases[] = {
      {"malformed file", "127.0.0.1", good.substr(0, good.size() / 2), "ParseWarnFile: "},
      {"body too long", "127.0.0.1", oversized, "DownloadWarnFile: "},
      {"no length field", "127.0.0.1", "", "DownloadWarnFile: "},
      {"address with a path", "../../x", good, "DownloadWarnFile: ../../x failed"},
      {"host name", "adapter.example", good, "DownloadWarnFile: adapter.example failed"},
  };
  ASSERT_TRUE(Open(server, db));
  const std::string folder = reader_->GetFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(db.Execute(std::string("update t_ambrel set ab_ip = '") + c.address + "'"), "");
    if (c.file.empty())
      web_.SetResponse("HTTP/1.0 200 OK\r\n\r\n" + good);
    else
      web_.SetFile(c.file);
    watch_.Clear();
    reader_->Pass();
    EXPECT_TRUE(watch_.Contains(c.watch)) << c.watch;
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(Intervals(), "");
  }
  EXPECT_NE(access((folder + "../../x.xml").c_str(), F_OK), 0);
}

TEST_F(EventFileTest, AStopCutsAStalledDownloadShort) {
  WTEST_REQUIRE_SCHEMA_DATABASE(server, db, wtest::SchemaDatabase::kSchema);
  ASSERT_TRUE(Open(server, db));
  web_.SetResponse("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\npart", true);
  CEventFileThread worker(&vxdb_, &lock_);
  worker.SetHttpPort(web_.Port());
  worker.SetNetworkWait(600000);
  worker.SetStopTimeout(5000);
  ASSERT_EQ(worker.CreateThread(0), 1);
  ASSERT_TRUE(wtest::WaitFor([&] { return web_.Peer().Accepted() == 1; }));
  EXPECT_EQ(worker.ShutdownThread(), 1);
  EXPECT_FALSE(watch_.Contains("TIME OUT"));  // ended, not abandoned
  EXPECT_EQ(Events(), "");
}

}  // namespace

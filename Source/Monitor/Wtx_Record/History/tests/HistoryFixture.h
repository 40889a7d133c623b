// A database with two test history types of adapter type 50 (device 7, "UPS-7", in
// area 3001) and the battery monitor (device 8), and a history page over it.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HistoryDlg.h"
#include "VxDB.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/SchemaDatabase.h"
#include "WattloreTesting/TestSupport.h"

namespace htest {

// Adapter type 50 feeds t_test_history (dt 50: presence masks, signal board) and
// t_test2_history (dt 51: no masks). The combo lists dt 51, its board, dt 50, its
// board.
inline constexpr int kMeterEntry = 0;
inline constexpr int kUpsEntry = 2;
inline constexpr int kUpsBoardEntry = 3;

inline const char* kSeed =
    "create table t_test_history (h_id INTEGER NOT NULL PRIMARY KEY AUTO_INCREMENT, ab_id INT, h_datetime DATETIME,"
    " Vin DOUBLE, Vout DOUBLE, State DOUBLE, Board1 DOUBLE, Sig1 DOUBLE, Mask0 DOUBLE, Mask1 DOUBLE, MaskB DOUBLE,"
    " MaskS DOUBLE);"
    "create table t_test2_history (h_id INTEGER NOT NULL PRIMARY KEY AUTO_INCREMENT, ab_id INT, h_datetime DATETIME,"
    " Load1 DOUBLE);"
    "alter table t_batterymonitor_history add column BankDate DOUBLE;"
    "insert into t_devtype (dt_id,dt_name,dt_historytable) values (50,'测试 UPS','t_test_history'),"
    " (51,'Test meter','t_test2_history');"
    "insert into t_ambrel_manage (ab_t_id,dt_id,abm_index) values (50,50,1),(50,51,2);"
    "insert into t_ambrel (ab_id,ab_name,ab_t_id,a_id) values (7,'UPS-7',50,3001),(8,'Bank-8',12,3000),"
    " (9,'UPS-9',50,3001);"
    "insert into t_param (p_index,p_id,p_cmdup,ab_t_id,dt_id,p_fieldname,p_fieldtype,p_fielddesc,p_adjustk) values"
    " (9001,1,6,50,50,'Vin',7,'Input voltage',0.01),(9002,2,6,50,50,'Vout',7,'Output voltage',0.01),"
    " (9003,33,6,50,50,'State',3,'State',1),(9004,3969,6,50,50,'Board1',7,'Board input 1',1),"
    " (9005,36736,6,50,50,'Sig1',3,'Signal 1',1),(9006,29441,6,50,50,'Mask0',3,'Mask word 0',1),"
    " (9007,29442,6,50,50,'Mask1',3,'Mask word 1',1),(9008,29565,6,50,50,'MaskB',3,'Board mask',1),"
    " (9009,30589,6,50,50,'MaskS',3,'Signal mask',1),(9010,5,6,50,51,'Load1',7,'Load',0.01),"
    " (9020,3,6,12,12,'BankDate',7,'Bank date',1)";

class HistoryTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    areas = {{3000, "All Devices", 0, 100, ""}, {3001, "一号机房", 3000, 100, ""}};
    devices = {{7, "UPS-7", "7", 3001, -2, 50, -2, 1},
               {8, "Bank-8", "8", 3000, -2, 12, -2, 1},
               {9, "UPS-9", "9", 3001, -2, 50, -2, 1}};
  }
  // Connects m_db to the test database and seeds it; false (and a failure) otherwise.
  bool Open(const wtest::TestDatabase& server, wtest::SchemaDatabase& db) {
    if (!m_db.Connect(db.Name().c_str(), server.Server().c_str(), server.user.c_str(), server.password.c_str())) {
      ADD_FAILURE() << "cannot connect";
      return false;
    }
    std::string error = db.Execute(kSeed);
    EXPECT_EQ(error, "");
    return error.empty();
  }
  // A page over the test arrays, listing December 2026 (the rows' month).
  std::unique_ptr<CHistoryDlg> Page(int signalExe = 0) {
    folder_.WriteFile("WattloreSE.ini", "[envi_signal]\r\nsignal_exe=" + std::to_string(signalExe) + "\r\n");
    auto page = std::make_unique<CHistoryDlg>();
    page->SetDB(&m_db);
    page->SetInfo(3000, &areas, &devices);
    page->StartDate()->setDate(QDate(2026, 12, 1));
    page->EndDate()->setDate(QDate(2026, 12, 31));
    page->runDialog = [this](QDialog& dlg) {
      ++dialogs;
      return drive ? drive(dlg) : 0;
    };
    return page;
  }
  // Shows device `dev` and lists combo entry `entry`.
  static void ShowEntry(CHistoryDlg& page, int dev, int entry, int user = 1) {
    page.ShowDlgWindow(dev, 5, user);
    if (entry != 0) {
      page.TypeCombo()->setCurrentIndex(entry);
      page.OnButtonQuery();
    }
  }
  // t_test_history rows of device `dev` one second apart from `first`, Vin 22050 + i,
  // Vout 100 + i, State i % 2, the masks as given (Vin and State present).
  static std::string UpsRows(int dev, int count, QDateTime first, int mask0 = 1, int mask1 = 1) {
    std::string sql;
    for (int i = 1; i <= count; ++i) {
      sql += std::string(sql.empty() ? "insert into t_test_history "
                                       "(ab_id,h_datetime,Vin,Vout,State,Board1,Sig1,Mask0,Mask1,MaskB,MaskS) values "
                                     : ",") +
             "(" + std::to_string(dev) + ",'" + first.addSecs(i - 1).toString("yyyy-MM-dd HH:mm:ss").toStdString() +
             "'," + std::to_string(22050 + i) + "," + std::to_string(100 + i) + "," + std::to_string(i % 2) + "," +
             std::to_string(i) + ",1," + std::to_string(mask0) + "," + std::to_string(mask1) + ",1,1)";
    }
    return sql;
  }
  // t_test2_history rows of device 7, Load1 = i, one minute apart from 2026-12-20 08:01.
  static std::string MeterRows(int count) {
    std::string sql;
    QDateTime t(QDate(2026, 12, 20), QTime(8, 0));
    for (int i = 1; i <= count; ++i)
      sql += std::string(sql.empty() ? "insert into t_test2_history (ab_id,h_datetime,Load1) values " : ",") + "(7,'" +
             t.addSecs(60 * i).toString("yyyy-MM-dd HH:mm:ss").toStdString() + "'," + std::to_string(i) + ")";
    return sql.empty() ? "select 1" : sql;
  }
  static std::vector<std::string> Headers(QTreeWidget* list) {
    std::vector<std::string> v;
    for (int c = 0; c < list->property("columns").toInt(); ++c) v.push_back(list->headerItem()->text(c).toStdString());
    return v;
  }
  static std::vector<std::string> Column(QTreeWidget* list, int c) {
    std::vector<std::string> v;
    for (int r = 0; r < list->topLevelItemCount(); ++r) v.push_back(list->topLevelItem(r)->text(c).toStdString());
    return v;
  }

  CVxDB m_db;
  AreaArray areas;
  DeviceArray devices;
  wtest::AnsweringPrompt prompt;
  int dialogs = 0;
  std::function<int(QDialog&)> drive;
};

}  // namespace htest

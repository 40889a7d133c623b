// The batteries of a battery monitor at one record time, one row per battery, with
// their export and print preview.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "HistoryRecords.h"
#include "VxPlatform/WinTypes.h"

class CGridCtrl;
class CVxDB;
class QTreeWidget;

class COneTimeInfo : public QDialog {
 public:
  enum : int { IDD = 14002, IDC_LIST_BATTERY = 14038, IDC_GRID = 14037, IDC_EDUCE = 14023, IDC_PRINT = 14024 };

  explicit COneTimeInfo(QWidget* pParent = nullptr);
  ~COneTimeInfo() override;

  // strRecordTime is the time as the page shows it; strStoredTime the same time as
  // stored ("%04d-%02d-%02d %02d:%02d:%02d"), which the query compares. pPresence is
  // the page's presence table, valid while the dialog runs.
  void SetInfo(int nDevID, const std::string& strDevName, const std::string& strRecordTime, CVxDB* pDB,
               int nPresenceFlag, const int* pPresence, const std::string& strStoredTime);

  BOOL OnInitDialog();
  void OnEduce();
  void OnPrint();
  int exec() override;

  QTreeWidget* List() const { return m_list; }
  const std::vector<tag_battery_field>& Fields() const { return m_fields; }
  int Rows() const { return m_nRows; }
  CGridCtrl* Grid() const { return m_grid; }

 private:
  std::string Query() const;
  std::vector<std::string> RowTexts() const;  // of the current result row

  QTreeWidget* m_list = nullptr;
  int m_nDevID = 0;
  CVxDB* m_pDB = nullptr;
  std::string m_strRecordTime, m_strStoredTime;
  std::string m_strDevName;
  int m_nPresenceFlag = 0;
  const int* m_pPresence = nullptr;
  std::string m_texts[2];       // "Record time", "Battery" translated
  CGridCtrl* m_grid = nullptr;  // the print surface, hidden
  int m_nRows = 0;
  std::vector<tag_battery_field> m_fields;
  bool m_bInit = false;
};

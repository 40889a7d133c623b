// The output dock's body: the information lists above a strip of flat tabs, one for
// all alarms and one per alarm class above 1.
#pragma once

#include <QWidget>
#include <string>

#include "MonitorRecords.h"
#include "WarnStates.h"

class CInfoDlg;
class CVxDB;
class QTabBar;

class COutputBar : public QWidget, public IAlarmBar {
 public:
  explicit COutputBar(QWidget* parent = nullptr);
  ~COutputBar() override;

  // False (with its watch line) when the tab strip could not be made.
  bool Create();
  void InitTabs(DeviceArray* pDevices, CVxDB* pDB);
  void AddAlarmInfo(int nDevID, int nWdID, int nLevel, const std::string& strTexts,
                    const std::string& strTime) override;
  void OnDeviceNotify(int nDevID, int nTypeID, int nCmd) override;
  void ShowList(int nIndex);
  // Selecting tab n: the list of that tab's class, none for a class without a list.
  void OnTabChanged(int nTab);

  CInfoDlg* InfoDlg() const { return m_pInfoDlg; }
  QTabBar* Tabs() const { return m_pTabs; }
  bool Initialised() const { return m_bInit; }

 private:
  void FitTabs();
  CInfoDlg* m_pInfoDlg = nullptr;
  QTabBar* m_pTabs = nullptr;
  bool m_bInit = false;
};

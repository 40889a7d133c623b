// The reader of the adapters' own event logs: every pass it fetches "/histevent.xml"
// from the web server of each live adapter and records the events that are new since
// the previous pass in t_eventlist and, as alarm intervals, in t_warnevent. It works on
// a connection and lock that its owner gives it; nothing in the suite starts it.
#pragma once

#include <ctime>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EventXml.h"
#include "HttpGetClient.h"
#include "VxThread.h"

class CVxDB;

struct tagADAPTER_EVENT {
  std::string strDescription;  // always empty: the reader does not read it
  std::time_t tmTime = 0;      // local time in whole seconds
  int nAlarm = -1;             // wd_id
  int nValue = -1;             // 1 raised, anything else back to normal
};

struct tagEVENTFILE_DEVICE {
  std::list<tagADAPTER_EVENT> events;  // in file order
  std::string strAddress;              // ab_ip
  int nDevID = 0;                      // ab_id
  int nTypeID = 0;                     // ab_t_id
};

class CEventFileThread : public CVxThread {
 public:
  // Neither pointer is owned. A null lock runs the statements without locking; else
  // it must be the lock that serialises all other work on the connection.
  CEventFileThread(CVxDB* pDB, std::recursive_mutex* pLock);
  ~CEventFileThread() override;

  // The pause after each pass (default 300000 ms).
  void SetPassInterval(int ms) { m_nPassInterval = ms; }
  // The port of the adapters' web servers (default 80).
  void SetHttpPort(int port) { m_nHttpPort = port; }
  // The wait for each network read (default 10 s).
  void SetNetworkWait(int ms) { m_HttpClient.SetWait(ms); }
  // <program folder>WarnXml/, where each adapter's file is kept as <address>.xml.
  const std::string& GetFolder() const { return m_strFolder; }

 protected:
  void ThreadExit() override;
  // One pass, then the pause; 1.
  int Run() override;
  // Loads the alarm map.
  void ThreadEntry() override;

 private:
  struct AlarmTriple {
    int nTypeID, nParamID, nAlarm;  // dt_id, p_id, wd_id
  };

  void LoadAlarmMap();
  void LoadDevices();
  bool ReadEventFile(tagEVENTFILE_DEVICE& device, const std::string& path);
  void RecordEvents(const tagEVENTFILE_DEVICE& device);
  // The stored event the file is compared with: the last one read from the address,
  // else the device's latest t_eventlist row, else none.
  tagADAPTER_EVENT Baseline(const tagEVENTFILE_DEVICE& device);
  void RecordEvent(const tagEVENTFILE_DEVICE& device, const tagADAPTER_EVENT& event);
  std::unique_lock<std::recursive_mutex> Lock();

  CHttpGetClient m_HttpClient;
  CEventXml m_EventXml;
  CVxDB* m_pDB;
  std::recursive_mutex* m_pLock;
  std::string m_strFolder;
  std::vector<std::unique_ptr<tagEVENTFILE_DEVICE>> m_devices;
  int m_nPassInterval = 300000;
  int m_nHttpPort = 80;
  // Kept by the reader from pass to pass.
  std::vector<AlarmTriple> m_alarmMap;
  std::map<std::string, tagADAPTER_EVENT> m_lastEvents;  // by address
};

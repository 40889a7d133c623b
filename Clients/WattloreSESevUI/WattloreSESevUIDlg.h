// The companion's owner of its parts, never shown: the database connection, the crisis
// engine with its countdown dialog, the alarm window and the engine on the service
// channel. The countdown does not wait for the database: while the connection is
// refused it is tried again every 10 s, and the alarm parts come once it connects.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "CrisisEngine.h"
#include "MsgEngine.h"
#include "VxDB.h"
#include "WndWarn.h"

class CWattloreSESevUIDlg : public QObject {
 public:
  enum { IDD = 102 };
  explicit CWattloreSESevUIDlg(int retryMs = 10000);
  ~CWattloreSESevUIDlg() override;

  // Makes the parts in order; a failed step leaves the parts made so far. GUI thread.
  BOOL OnInitDialog();
  // Deletes the engine, the crisis engine with its dialog, the alarm window and the
  // connection, in that order.
  void DestroyWindow();
  // One connection attempt (the retry timer's work); true once connected.
  bool RetryConnect();

  CVxDB* Database() { return m_pDB.get(); }
  CCrisisEngine* Crisis() { return m_pCrisis.get(); }
  CWndWarn* WarnWindow() { return m_pWndMsg.get(); }
  sevui::CMsgEngine* MsgEngine() { return m_pMsg.get(); }
  bool RetryActive() const { return m_retry.isActive(); }
  // Told the member name of each part as it is deleted (tests).
  void SetDeleteObserver(std::function<void(const char*)> observer) { m_onDelete = std::move(observer); }

 private:
  bool Connect();
  // The alarm window and the engine on the service channel, once connected.
  void MakeAlarmParts();

  std::unique_ptr<CVxDB> m_pDB;
  std::unique_ptr<CCrisisEngine> m_pCrisis;
  std::unique_ptr<CWndWarn> m_pWndMsg;
  std::unique_ptr<sevui::CMsgEngine> m_pMsg;
  bool m_bConnected = false;
  QTimer m_retry;
  std::function<void(const char*)> m_onDelete;
};

#include "PendingWrites.h"

#include <algorithm>

#include "DBSrvLog.h"

using vxdbsrv::Log;

CPendingWrites::~CPendingWrites() {
  if (!m_Writes.empty())
    Log(400, "database still away at stop: %zu kept writes are not written (%zu history rows dropped before)\r\n",
        m_Writes.size(), m_nDropped);
}

void CPendingWrites::Run(Kind kind, Write write) {
  if (!Flush() || !write()) Keep(kind, std::move(write));
}

void CPendingWrites::Keep(Kind kind, Write write) {
  if (!m_bAway) {
    m_bAway = true;
    m_nDropped = m_nKept = 0;
    Log(400, "database away: writes are kept until it is back (at most %zu, history rows go first)\r\n", m_nBound);
  }
  ++m_nKept;
  if (m_Writes.size() >= m_nBound) {
    // Events, intervals and the clean-up are never dropped; they may pass the bound
    // when no history row is left to make room.
    auto oldest = std::find_if(m_Writes.begin(), m_Writes.end(), [](const Entry& e) { return e.kind == kHistory; });
    if (oldest != m_Writes.end()) {
      m_Writes.erase(oldest);
      ++m_nDropped;
    } else if (kind == kHistory) {
      ++m_nDropped;
      return;
    }
  }
  m_Writes.push_back({kind, std::move(write)});
}

bool CPendingWrites::Flush() {
  while (!m_Writes.empty()) {
    if (!m_Writes.front().write()) return false;
    m_Writes.pop_front();
  }
  if (m_bAway) {
    m_bAway = false;
    if (m_nDropped)
      Log(400, "database back: %zu kept writes written, %zu history rows of the outage dropped\r\n",
          m_nKept - m_nDropped, m_nDropped);
    else
      Log(200, "database back: %zu kept writes written\r\n", m_nKept);
  }
  return true;
}

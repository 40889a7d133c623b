#include "VxBpMsg.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "VxComm.h"
#include "WarnLog.h"

using vxwarn::Log;
using Clock = std::chrono::steady_clock;

namespace {

// The command buffer holds "ATDT", the text and "\r" in 511 characters.
constexpr size_t kMaxDialText = 506;

bool IsDialText(const char* text) {
  size_t n = strlen(text);
  return n <= kMaxDialText && strspn(text, "0123456789*#,") == n;
}

// The modem's final result codes: the answer is complete once one of them stands on a
// line of its own.
bool HasFinalResult(const std::string& answer) {
  static const char* const kFinal[] = {"OK", "BUSY", "NO CARRIER", "ERROR", "NO DIALTONE", "NO DIAL TONE",
                                       "NO ANSWER", "CONNECT"};
  size_t start = 0;
  for (size_t end = answer.find('\n'); end != std::string::npos; start = end + 1, end = answer.find('\n', start)) {
    std::string line = answer.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    for (const char* f : kFinal)
      if (line.compare(0, strlen(f), f) == 0) return true;
  }
  return false;
}

}  // namespace

CVxBpMsg::CVxBpMsg() = default;
CVxBpMsg::~CVxBpMsg() = default;

void CVxBpMsg::Stop() {
  {
    std::lock_guard<std::mutex> g(m_stopLock);
    m_bStop = true;
  }
  m_stopped.notify_all();
}

int CVxBpMsg::Init(short comPort) {
  if (m_bInit) return 1;
  if (comPort <= 0) {
    Log(WATCH_WARNING, "COM config error!");
    return 0;
  }
  m_pVxComm.reset(new (std::nothrow) CVxComm);
  if (!m_pVxComm) {
    VXWARN_REPORT("m_pVxComm");
    Log(WATCH_ERROR, "CVxComm instence construct fail!");
    return 0;
  }
  if (!m_pVxComm->Initialize(comPort, 19200, CVxComm::ReadBuffered)) {
    Log(WATCH_WARNING, "init CVxComm instence fail!");
    m_pVxComm.reset();
    return 0;
  }
  m_bInit = 1;
  return 1;
}

std::string CVxBpMsg::ReadAnswer(size_t max, DWORD timeoutMs) {
  std::string answer;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (answer.size() < max && !m_bStop) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    // Short reads, so a stop request is seen within one of them.
    BYTE buffer[64];
    DWORD want = static_cast<DWORD>(std::min(sizeof buffer, max - answer.size()));
    DWORD n = m_pVxComm->GetData(buffer, want, static_cast<DWORD>(std::min<long long>(left, 20)));
    answer.append(reinterpret_cast<const char*>(buffer), n);
    if (n > 0 && HasFinalResult(answer)) break;
  }
  return answer;
}

bool CVxBpMsg::Pause(DWORD ms) {
  std::unique_lock<std::mutex> l(m_stopLock);
  m_stopped.wait_for(l, std::chrono::milliseconds(ms), [this] { return m_bStop.load(); });
  return !m_bStop;
}

int CVxBpMsg::SendMsg(const char* dialText, int attempts, int timeoutMs) {
  if (!dialText || !*dialText) {
    Log(WATCH_WARNING, "BP message is empty!");
    return 0;
  }
  if (!m_pVxComm || m_bStop) return 0;
  if (!IsDialText(dialText)) {
    Log(WATCH_WARNING, "BP dial text refused: only digits, '*', '#' and ',' are dialled");
    return 0;
  }
  m_pVxComm->SendData(reinterpret_cast<const BYTE*>("ATH\r"), 0);
  if (ReadAnswer(16, m_timings.hangUp).empty()) return 0;  // no modem answers

  std::string command = "ATDT" + std::string(dialText) + "\r";
  InitWatch(vxwarn::kModule, WATCH_INFO);
  Watch("ATDT%s\r", dialText);
  if (!Pause(m_timings.settle)) return 0;
  for (int i = 0; i < attempts && !m_bStop; ++i) {
    m_pVxComm->SendData(reinterpret_cast<const BYTE*>(command.data()), static_cast<DWORD>(command.size()));
    std::string answer = ReadAnswer(510, timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 0);
    if (m_bStop) return 0;
    if (answer.find("BUSY") != std::string::npos) continue;
    if (answer.find("ERROR") != std::string::npos || answer.find("NO DIALTONE") != std::string::npos ||
        answer.find("NO DIAL TONE") != std::string::npos) {
      InitWatch(vxwarn::kModule, WATCH_WARNING);
      Watch("the modem refused the dial: %s", answer.c_str());
      return 0;
    }
    return 1;
  }
  return 0;
}

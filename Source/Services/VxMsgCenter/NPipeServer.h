// The message centre's server: one worker thread serves every client of the pipe with
// one poll over all sockets and writes each message that a client sends to every
// other connected client. The listening end counts as a connection, as the waiting
// pipe instance did: one connection means no client.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "NamedPipe.h"
#include "VxThread.h"

// Connection states.
enum : int {
  PIPE_STATE_LISTENING = 1,  // waiting for a client
  PIPE_STATE_CONNECTED = 2,
  PIPE_STATE_READING = 3,    // connected, waiting for a message
  PIPE_STATE_RECEIVED = 4,   // a message is waiting to be relayed
  PIPE_STATE_CLOSED = 6,
};

constexpr size_t PIPE_BUFFER_SIZE = 65536;

struct CPipeConnection {
  explicit CPipeConnection(int socket) : m_ServerPipe(socket) {}
  ~CPipeConnection();  // disconnects the client

  CNamedPipe m_ServerPipe;
  int m_nState = PIPE_STATE_CONNECTED;
  size_t m_nReceived = 0;
};

class CNPipeServer : public CVxThread {
 public:
  CNPipeServer();
  ~CNPipeServer() override;

  // Listens on pipe `name` for at most `maxClients` clients and starts the worker.
  // 1 when the worker runs; a listening end that cannot be made is retried by it.
  int Start(const std::string& name, int maxClients);
  // Sets the stop event and stops the worker.
  void Stop();

  // Clients plus the listening end, under the lock.
  int GetConnectionCount();
  unsigned long long GetTotalBytes();

  // Time a client may keep a relayed message waiting for room (default 1000 ms)
  // before it is dropped; pause between attempts to make the listening end again.
  void SetWriteTimeout(int ms) { m_nWriteTimeoutMs = ms; }
  void SetListenRetry(int ms) { m_nListenRetryMs = ms; }

 protected:
  void ThreadExit() override;
  int Run() override;
  void ThreadEntry() override;

 private:
  // Makes the listening end when there is room for another client; false (traced)
  // when it cannot be made.
  bool AddListener();
  // Drops a failed listening end; the next is made after the retry pause.
  void DropListener();
  void AcceptClients();
  void ReadClient(CPipeConnection& c);
  // Writes the message in the relay buffer to every connected client but `from`.
  void Relay(const CPipeConnection& from, size_t length);
  // Removes the closed connections (disconnecting their clients).
  void RemoveClosed();

  std::string m_strName;
  int m_nMaxClients = 0;
  int m_nWriteTimeoutMs = 1000;
  int m_nListenRetryMs = 1000;
  std::unique_ptr<CNamedPipe> m_pListener;  // null when none could be made, or full
  std::vector<std::unique_ptr<CPipeConnection>> m_connections;
  std::mutex m_lock;  // the listener and the connection array
  using Clock = std::chrono::steady_clock;
  Clock::time_point m_tNextListen{};
  int m_hStopEvent = -1;
  std::vector<unsigned char> m_relayBuffer;
  unsigned long long m_nTotalBytes = 0;
};

// One end of the message centre's pipe: a Unix-domain seqpacket socket, so that every
// write arrives as one message. The pipe named N is the socket <run folder>pipe/N.
// Each operation is a thin wrapper of its system call and traces its failures.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// The centre's trace switch.
constexpr int MSGCENTER_TRACE = 600;

class CNamedPipe {
 public:
  CNamedPipe() = default;
  // Takes an accepted client socket.
  explicit CNamedPipe(int socket) : m_hPipe(socket) {}
  ~CNamedPipe();
  CNamedPipe(const CNamedPipe&) = delete;
  CNamedPipe& operator=(const CNamedPipe&) = delete;

  // The socket file of pipe `name`; empty when the name cannot name one (empty, ".",
  // "..", a path separator, or too long for a socket address) or there is no run folder.
  static std::string PipePath(std::string_view name);

  // Listening end of pipe `name`, non-blocking, mode 0770. A socket file left by a
  // centre that died is replaced: the caller holds the name's instance mutex.
  bool Create(std::string_view name, int backlog);
  // Closes the socket; a listening end also removes its socket file.
  bool Close();
  // Takes the next waiting client (non-blocking): its socket, or -1 with errno
  // (EAGAIN when none waits).
  int ConnectClient();
  // Ends the client's connection; the socket stays open until Close.
  bool DisconnectClient();
  // Sends one message whole, waiting up to `timeoutMs` for room. False with errno
  // (EPIPE or ECONNRESET when the client has gone, ETIMEDOUT).
  bool Write(const void* data, size_t length, int timeoutMs);
  // Receives one message: its length, 0 when the client has gone, -1 with errno
  // (EAGAIN when none waits, EMSGSIZE for a message longer than `size`).
  ssize_t Read(void* buffer, size_t size);

  int GetHandle() const { return m_hPipe; }
  bool IsValid() const { return m_hPipe >= 0; }

 private:
  int m_hPipe = -1;
  std::string m_strPath;  // set on a listening end
};

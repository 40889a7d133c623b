// The small HTTP/1.0 client that fetches an adapter's event file: one GET over its own
// IPv4 socket, the response header read up to its blank line, the body written to a
// file. Hosts are dotted IPv4 texts; no name is looked up.
#pragma once

#include <functional>
#include <string>

class CHttpGetClient {
 public:
  // Bodies longer than this are refused without writing the file.
  static constexpr long MAX_CONTENT_LENGTH = 1L << 20;

  CHttpGetClient();
  ~CHttpGetClient();
  CHttpGetClient(const CHttpGetClient&) = delete;
  CHttpGetClient& operator=(const CHttpGetClient&) = delete;

  // Fetches `url` into the file `filePath`. A body shorter than its announced length
  // removes the file; a failure before the body leaves an earlier file in place.
  bool Download(const char* url, const char* filePath);

  // "http://host[:port]/path": host, path from its '/', port (80 when none is given).
  bool SplitUrl(const char* url, std::string& host, std::string& path, int& port);
  bool OpenSocket();
  // The result of close, or -1 without a socket.
  int CloseSocket();
  // Connects within one second plus `microseconds`; fails for a host that is not a
  // dotted IPv4 text and for a connection the peer refused.
  bool Connect(const char* host, int port, long microseconds);
  // Fills the request buffer; false (buffer empty) when the request does not fit or a
  // host, path or credential would add or break a header line.
  bool BuildRequest(const char* host, int port, const char* path, const char* credential);
  // Sends the request and reads the response header.
  bool SendRequest();
  // The announced body length and the status; 0, or -1 when the header has no
  // "Content-Length" field (any case) with a sound value.
  int ParseHeader(long& contentLength, int& status);
  // Waits up to `timeoutMs` for the socket, then one send or recv: the bytes moved, 0
  // on a time-out, an error or a stop request.
  int SendData(const char* data, int length, int timeoutMs);
  int ReceiveData(char* buffer, int size, int timeoutMs);

  // The wait for each read and for the request (default 10 s).
  void SetWait(int ms) { m_nWaitMs = ms; }
  // Asked while a wait lasts: true stops it (the owner's stop request).
  void SetCancel(std::function<bool()> cancel) { m_cancel = std::move(cancel); }

  const char* GetRequest() const { return m_szRequest; }

 private:
  // Waits for `events` on the socket in short slices so a stop is seen; true when ready.
  bool WaitSocket(short events, int timeoutMs);

  int m_hSocket = -1;
  char m_szRequest[1024];
  char m_szHeader[1024];
  int m_nHeaderLen = 0;
  int m_nWaitMs = 10000;
  std::function<bool()> m_cancel;
};

// RFC 4648 Base64 of a zero-terminated text, padded with '='; the output length.
int Base64Encode(const char* text, std::string& out);
// The reverse; characters outside the alphabet ('=' among them) are skipped. The
// number of bytes produced.
int Base64Decode(const char* text, std::string& out);

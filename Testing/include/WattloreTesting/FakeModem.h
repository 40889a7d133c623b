// A modem on the far end of a pseudo-terminal. The code under test opens PortPath()
// (map a COM number to it in [COMPORTS]); the modem records every byte it receives and
// answers each command line (the bytes up to a carriage return) like a GSM modem in
// PDU mode, unless the script says otherwise.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace wtest {

class FakeModem {
 public:
  // answer = false: the modem stays silent unless Answer() gives it a reply.
  explicit FakeModem(bool answer = true);
  ~FakeModem();
  FakeModem(const FakeModem&) = delete;
  FakeModem& operator=(const FakeModem&) = delete;

  const std::string& PortPath() const { return slavePath_; }

  // Replies `reply` to every command line that starts with `prefix`; the first rule
  // added that matches wins over the built-in answers. An empty reply is silence.
  void Answer(std::string prefix, std::string reply);
  // Writes bytes to the port unasked.
  void Send(std::string_view bytes);
  // Closes the modem's end: the port sees a hang-up.
  void HangUp();

  // Every byte received so far.
  std::string Received() const;
  // The command lines received so far, each with its carriage return.
  std::vector<std::string> Commands() const;
  // Waits until the received bytes satisfy `cond`.
  bool WaitReceived(const std::function<bool(const std::string&)>& cond,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  void Loop();
  std::string ReplyTo(const std::string& command) const;
  void WriteAll(std::string_view bytes);
  void Wake();

  int master_ = -1;
  int slave_ = -1;  // held open so the line stays up while the code under test reopens it
  int stop_[2] = {-1, -1};
  std::string slavePath_;
  bool answer_;
  bool stopping_ = false;
  bool hangUp_ = false;
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<std::pair<std::string, std::string>> rules_;
  std::string received_;
  std::string line_;
  std::vector<std::string> commands_;
  std::thread thread_;
};

}  // namespace wtest

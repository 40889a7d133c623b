#include "VxNetMsg.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Profile.h"
#include "WarnLog.h"

using vxwarn::Log;

namespace vxwarn {

std::string BuildNetRecord(const char* from, const char* text, const char* toHost) {
  std::string sender = from ? from : "", host = toHost ? toHost : "", message = text ? text : "";
  if (host.size() > CVxNetMsg::kMaxHost) return {};
  std::string target = host.empty() ? "*" : host;
  size_t fixed = sender.size() + target.size() + 3 + (host.empty() ? 0 : 1);
  if (fixed > CVxNetMsg::kMaxRecord) return {};
  std::string record = sender;
  record += '\0';
  record += target;
  record += '\0';
  record += vxp::Utf8Prefix(message, CVxNetMsg::kMaxRecord - fixed);
  record += '\0';
  if (!host.empty()) record += '\0';
  return record;
}

}  // namespace vxwarn

CVxNetMsg::CVxNetMsg() = default;
CVxNetMsg::~CVxNetMsg() = default;

int CVxNetMsg::SendMsg(const char* from, const char* text, const char* toHost, int count) {
  std::string record = vxwarn::BuildNetRecord(from, text, toHost);
  if (record.empty()) {
    Log(WATCH_WARNING, "network message refused: the host name or the sender is too long");
    return -1;
  }
  std::string ini = vxp::ResolveInProgramFolder("WattloreSE.ini");
  std::string host = vxp::ini::ReadString(ini, "NetSend", "Host");
  int port = vxp::ini::ReadInt(ini, "NetSend", "Port", 0);
  if (host.empty() || port <= 0 || port > 65535) {
    Log(WATCH_INFO, "Primary domain");
    Log(WATCH_WARNING, "network messages are off: WattloreSE.ini [NetSend] Host and Port are not set");
    return -1;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  int fd = rc == 0 ? socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol) : -1;
  if (fd < 0) {
    if (found) freeaddrinfo(found);
    Log(WATCH_INFO, "Primary domain");
    InitWatch(vxwarn::kModule, WATCH_WARNING);
    Watch("network message receiver %s:%d cannot be reached: %s", host.c_str(), port,
          rc != 0 ? gai_strerror(rc) : strerror(errno));
    return -1;
  }
  int sent = 0;
  for (int i = 0; i < count; ++i) {
    if (sendto(fd, record.data(), record.size(), 0, found->ai_addr, found->ai_addrlen) ==
        static_cast<ssize_t>(record.size()))
      ++sent;
    else
      Log(WATCH_INFO, "CloseHandle");
  }
  freeaddrinfo(found);
  Log(WATCH_INFO, "WriteFile successful.");
  if (close(fd) != 0) {
    Log(WATCH_INFO, "CloseHandle");
    return -1;
  }
  return sent;
}

#include "WattloreTesting/SimAdapter.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace wtest {

SimItem SimItem::Long(WORD id, int32_t v) {
  Bytes b(4);
  WriteLE32(b.data(), DWORD(v));
  return {id, NET_TYPE_LONG, b};
}

SimItem SimItem::Short(WORD id, int16_t v) {
  Bytes b(2);
  WriteLE16(b.data(), WORD(v));
  return {id, NET_TYPE_SHORT, b};
}

SimItem SimItem::Text(WORD id, const std::string& text) {
  Bytes b(text.begin(), text.end());
  b.push_back(0);
  return {id, NET_TYPE_STRING, b};
}

SimItem SimItem::Mac(const SimMac& mac) { return {NET_PARA_MAC, NET_TYPE_BUFFER, Bytes(mac.begin(), mac.end())}; }

std::vector<SimItem> SimUpsRatings() {
  return {SimItem::Text(1, "Demo"), SimItem::Text(2, "Simulated UPS"), SimItem::Text(3, "1.0"),
          SimItem::Text(4, "230"),  SimItem::Text(5, "4.3"),           SimItem::Text(6, "12"),
          SimItem::Text(7, "50")};
}

std::vector<SimItem> SimUpsData(const SimUpsState& s) {
  const int32_t input = s.mainsFailure ? 0 : s.inputVoltage;
  return {SimItem::Long(1, input),
          SimItem::Long(3, s.off ? 0 : s.outputVoltage),
          SimItem::Long(4, s.off ? 0 : s.load),
          SimItem::Long(5, s.frequency),
          SimItem::Long(6, s.batteryVoltage),
          SimItem::Long(7, s.temperature),
          SimItem::Long(8, s.capacity),
          SimItem::Long(12, s.batteryVoltage * 4),
          SimItem::Short(0x8001, s.off),
          SimItem::Short(0x8002, 0),
          SimItem::Short(0x8003, 0),
          SimItem::Short(0x8004, 0),
          SimItem::Short(0x8005, s.bypass),
          SimItem::Short(0x8006, s.batteryLow),
          SimItem::Short(0x8007, s.mainsFailure),
          SimItem::Short(0x801F, 0)};
}

std::vector<SimItem> SimThreePhaseData(const SimUpsState& s) {
  const int32_t input = s.mainsFailure ? 0 : s.inputVoltage;
  const int32_t output = s.off ? 0 : s.outputVoltage;
  const int32_t load = s.off ? 0 : s.load;
  std::vector<SimItem> items = {SimItem::Long(28, s.capacity), SimItem::Long(29, s.batteryVoltage * 16),
                                SimItem::Long(30, 0), SimItem::Long(31, s.temperature), SimItem::Long(33, 3),
                                SimItem::Long(46, s.bypass ? 2 : s.mainsFailure ? 1 : 0),
                                SimItem::Long(47, s.frequency), SimItem::Long(48, 3), SimItem::Long(77, 0)};
  for (WORD phase = 0; phase < 3; ++phase) {
    items.push_back(SimItem::Long(WORD(35 + 4 * phase), input));  // input voltage A, B, C
    items.push_back(SimItem::Long(WORD(36 + 4 * phase), s.mainsFailure ? 0 : 1200));
    items.push_back(SimItem::Long(WORD(49 + 4 * phase), output));  // output voltage A, B, C
    items.push_back(SimItem::Long(WORD(52 + 4 * phase), load));    // output load A, B, C
  }
  const std::pair<WORD, bool> words[] = {
      {0x8011, s.mainsFailure}, {0x8013, s.load > 10000}, {0x8016, s.off},
      {0x8021, s.batteryLow},   {0x8022, s.bypass},       {0x801F, false}};
  for (const auto& [id, on] : words) items.push_back(SimItem::Short(id, on));
  return items;
}

namespace {
constexpr size_t kMaxDatagram = 65507;  // the largest UDP payload over IPv4

bool BindTo(int fd, const std::string& address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return false;
  return bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}
}  // namespace

SimAdapter::SimAdapter(const std::string& address, uint16_t port) {
  m_nFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (m_nFd < 0) throw std::runtime_error("SimAdapter: no socket");
  bool bound = false;
  if (!address.empty()) {
    bound = BindTo(m_nFd, address, port);
    m_strAddress = address;
  } else {
    for (int x = 2; x < 255 && !bound; ++x) {
      m_strAddress = "127.0.0." + std::to_string(x);
      bound = BindTo(m_nFd, m_strAddress, port);
    }
  }
  if (!bound) {
    close(m_nFd);
    throw std::runtime_error("SimAdapter: cannot bind " + m_strAddress);
  }
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(m_nFd, reinterpret_cast<sockaddr*>(&a), &len);
  m_nPort = ntohs(a.sin_port);
  // A burst of queries from a poll cycle must not overflow the adapter.
  int size = 4 << 20;
  if (setsockopt(m_nFd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
    setsockopt(m_nFd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  m_nWake = eventfd(0, EFD_CLOEXEC);
  m_Thread = std::thread([this] { Loop(); });
}

SimAdapter::~SimAdapter() {
  uint64_t one = 1;
  if (write(m_nWake, &one, sizeof one) < 0) {
  }
  m_Thread.join();
  close(m_nWake);
  close(m_nFd);
}

void SimAdapter::SetItems(WORD queryCommand, std::vector<SimItem> items) {
  std::lock_guard<std::mutex> g(m_Lock);
  m_Items[queryCommand] = std::move(items);
}

void SimAdapter::SetReplyMark(std::optional<PduMark> mark) {
  std::lock_guard<std::mutex> g(m_Lock);
  m_ReplyMark = mark;
}

void SimAdapter::SetAnswerOnlyMark(std::optional<PduMark> mark) {
  std::lock_guard<std::mutex> g(m_Lock);
  m_AnswerOnlyMark = mark;
}

void SimAdapter::SetReplyForm(NetHeadForm form) {
  std::lock_guard<std::mutex> g(m_Lock);
  m_Form = form;
}

void SimAdapter::SetSilent(bool silent) {
  std::lock_guard<std::mutex> g(m_Lock);
  m_bSilent = silent;
}

void SimAdapter::SetReplyDelay(std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> g(m_Lock);
  m_Delay = delay;
}

void SimAdapter::SetReplyHook(ReplyHook hook) {
  std::lock_guard<std::mutex> g(m_Lock);
  m_Hook = std::move(hook);
}

Bytes SimAdapter::BuildReply(const SimDatagram& query) const {
  CVxPduReader q = query.Pdu();
  if (!q.HeadValid()) return {};
  WORD cmd = q.Head().CommandId;
  if (cmd != NET_CMD_QUERY_RATING && cmd != NET_CMD_QUERY_DATA) return {};
  std::lock_guard<std::mutex> g(m_Lock);
  PduMark mark = m_ReplyMark.value_or(q.Head().PduHead);
  auto it = m_Items.find(cmd);
  size_t size = NET_HEAD_MAC_SIZE + 2;
  if (it != m_Items.end())
    for (const SimItem& item : it->second) size += 4 + item.value.size();
  Bytes buf(std::min(size, kMaxDatagram));
  CVxPduWriter w(buf.data(), buf.size());
  w.BuildHead(PduAdapterReply(m_Form), q.Head().Control, WORD(cmd + 4), q.Head().PduHeadEx.SrcAddr, "",
              q.Head().Order, mark);
  if (it != m_Items.end())
    for (const SimItem& item : it->second) w.AppendItem(item.id, item.type, item.value.data(), item.value.size());
  buf.resize(w.Finish());
  return buf;
}

bool SimAdapter::SendTo(const Bytes& data, const std::string& ip, uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  if (inet_pton(AF_INET, ip.c_str(), &to.sin_addr) != 1) return false;
  return sendto(m_nFd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
         ssize_t(data.size());
}

Bytes SimAdapter::BuildAnnouncement(const SimMac& mac, int16_t srcAddr, NetHeadForm form) {
  Bytes buf(200);
  CVxPduWriter w(buf.data(), buf.size());
  w.BuildHead(PduAdapterReply(form), 0, NET_CMD_DATA_REPLY, WORD(srcAddr), "", 0);
  w.AppendItem(NET_PARA_MAC, NET_TYPE_BUFFER, mac.data(), mac.size());
  buf.resize(w.Finish());
  return buf;
}

bool SimAdapter::Announce(const SimMac& mac, const std::string& ip, uint16_t port, int16_t srcAddr) {
  return SendTo(BuildAnnouncement(mac, srcAddr), ip, port);
}

int SimAdapter::SendDue() {
  auto now = std::chrono::steady_clock::now();
  int next = -1;
  for (auto it = m_Pending.begin(); it != m_Pending.end();) {
    if (it->due <= now) {
      SendTo(it->data, it->ip, it->port);
      ++m_nRepliesSent;
      it = m_Pending.erase(it);
      continue;
    }
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(it->due - now).count();
    if (next < 0 || ms < next) next = int(ms);
    ++it;
  }
  return next;
}

void SimAdapter::Loop() {
  for (;;) {
    pollfd fds[2] = {{m_nFd, POLLIN, 0}, {m_nWake, POLLIN, 0}};
    int wait = SendDue();
    if (poll(fds, 2, wait) < 0) continue;
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    BYTE buf[2048];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = recvfrom(m_nFd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) continue;
    SimDatagram d;
    d.data.assign(buf, buf + n);
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
    d.fromIp = ip;
    d.fromPort = ntohs(from.sin_port);

    std::vector<Bytes> replies;
    std::chrono::milliseconds delay{0};
    {
      std::unique_lock<std::mutex> g(m_Lock);
      m_Received.push_back(d);
      bool answer = !m_bSilent;
      if (answer && m_AnswerOnlyMark) answer = d.Pdu().HasMark(*m_AnswerOnlyMark);
      ReplyHook hook = m_Hook;
      delay = m_Delay;
      g.unlock();
      if (answer) {
        if (hook)
          replies = hook(d);
        else if (Bytes r = BuildReply(d); !r.empty())
          replies.push_back(std::move(r));
      }
    }
    auto due = std::chrono::steady_clock::now() + delay;
    for (Bytes& r : replies) m_Pending.push_back({due, std::move(r), d.fromIp, d.fromPort});
  }
}

std::vector<SimDatagram> SimAdapter::Received() const {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_Received;
}

size_t SimAdapter::ReceivedCount() const {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_Received.size();
}

bool SimAdapter::WaitReceived(size_t count, std::chrono::milliseconds timeout) const {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (ReceivedCount() < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void SimAdapter::ClearReceived() {
  std::lock_guard<std::mutex> g(m_Lock);
  m_Received.clear();
}

}  // namespace wtest

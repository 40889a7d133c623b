#include "udp_ctrl.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#define SRC_NAME "udp_ctrl.cpp"

namespace {

class CSystemClock : public ITendrelClock {
 public:
  time_t Now() override { return time(nullptr); }
  void Sleep(std::chrono::milliseconds d) override { std::this_thread::sleep_for(d); }
};

// Copies at most size-1 bytes and ends the text.
template <size_t N>
void CopyText(char (&dst)[N], const std::string& text) {
  size_t n = std::min(text.size(), N - 1);
  std::memcpy(dst, text.data(), n);
  std::memset(dst + n, 0, N - n);
}

}  // namespace

ITendrelClock& SystemClock() {
  static CSystemClock clock;
  return clock;
}

int UpsBatVolToCap(float BatVol, float BatRateVol, int UpsType) {
  double cap = 0;
  if (UpsType == 0) {
    cap = (double(BatVol) - 1.667) / 0.6 * 100;
  } else if (UpsType == 1) {
    // No rating known yet: no capacity, rather than a division by zero.
    if (!(BatRateVol > 0)) return 0;
    cap = (double(BatVol) - BatRateVol * 20.0 / 24) / (BatRateVol * 7.2 / 24) * 100;
  }
  if (!(cap > 0)) return 0;
  if (cap > 100) return 100;
  return int(cap);
}

CUdpCtrl::~CUdpCtrl() {
  if (TaskVar.nSockFd >= 0) close(TaskVar.nSockFd);
}

int CUdpCtrl::udp_open(sockaddr_in* pSock, int Port) {
  *pSock = sockaddr_in{};
  pSock->sin_family = AF_INET;
  pSock->sin_addr.s_addr = htonl(INADDR_ANY);
  pSock->sin_port = htons(uint16_t(Port));
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    perror("socket");
    return -1;
  }
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  if (bind(fd, reinterpret_cast<sockaddr*>(pSock), sizeof *pSock) < 0) {
    perror("bind");
    close(fd);
    return -2;
  }
  return fd;
}

int CUdpCtrl::udp_sendto(int sFd, const BYTE* buf, int len, const char* ip, int port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(port));
  if (inet_pton(AF_INET, ip, &to.sin_addr) != 1) return -1;
  return int(sendto(sFd, buf, size_t(len), 0, reinterpret_cast<sockaddr*>(&to), sizeof to));
}

bool CUdpCtrl::BuildNetPduHeader(CVxPduWriter& pdu, const PduMark& pHead, const char* pPWD, WORD Control,
                                 WORD CommandId, WORD SrcAddr, uint32_t nOrder) {
  return pdu.BuildHead(PDU_AGENT, Control, CommandId, SrcAddr, std::string_view(pPWD, strnlen(pPWD, 16)),
                       WORD(nOrder), pHead);
}

void CUdpCtrl::Send(PAMBREL_TASK_VAR p, const BYTE* buf, size_t len, const char* what) {
  int rc = len ? udp_sendto(p->nSockFd, buf, int(len), p->szAmbrelIP, m_nAdapterPort) : -1;
  if (rc < 0) m_Trace.VxTrace(0, "%s send to %s failed: %d\r\n", what, p->szAmbrelIP, rc);
}

void CUdpCtrl::SendQueryData(PAMBREL_TASK_VAR p, const PduMark& pHead, int bSecondSend) {
  if (bSecondSend) {
    time_t now = m_Clock.Now();
    if (now - p->tLastSendQeryCmd < m_Timing.nRepeatQuerySeconds) return;
    p->tLastSendQeryCmd = now;
    if (++p->nPollIndex % 3 == 0) {
      SendQueryRating(p, pHead);
      return;
    }
  }
  ++p->nOrder;
  BYTE buf[256];
  CVxPduWriter pdu(buf, sizeof buf);
  BuildNetPduHeader(pdu, pHead, p->szCommPWD, 0xFFFF, NET_CMD_QUERY_DATA, 1, p->nOrder);
  AppendDataQueryItems(pdu, 255, 0, 0, -1);
  Send(p, buf, pdu.Finish(), "data query");
  m_Trace.VxTrace(5, "%16.16s %d -------\r\n", SRC_NAME, __LINE__);
  m_Trace.VxTrace(10, "%16.16s %d Head:%08X\r\n", SRC_NAME, __LINE__, ReadLE32(pHead.data()));
}

void CUdpCtrl::SendQueryRating(PAMBREL_TASK_VAR p, const PduMark& pHead) {
  BYTE buf[256];
  CVxPduWriter pdu(buf, sizeof buf);
  BuildNetPduHeader(pdu, pHead, p->szCommPWD, 0xFFFF, NET_CMD_QUERY_RATING, 1, p->nOrder);
  AppendRatingQueryItem(pdu);
  Send(p, buf, pdu.Finish(), "rating query");
  m_tLastRatingQuery = m_Clock.Now();
  m_Trace.VxTrace(5, "%16.16s %d -------\r\n", SRC_NAME, __LINE__);
}

void CUdpCtrl::SendPendingRating(PAMBREL_TASK_VAR p, const PduMark& pHead) {
  if (m_bRatingsReceived) return;
  if (m_Clock.Now() - m_tLastRatingQuery < m_Timing.nRepeatQuerySeconds) return;
  SendQueryRating(p, pHead);
}

int CUdpCtrl::ShuntdownUPS(PAMBREL_TASK_VAR p, CfgData* pCfg, const std::string& cfgPath) {
  ReadConfiguration(pCfg, cfgPath);
  int seconds = pCfg->nTurnOffUPSTime * 60;
  BYTE buf[256];
  CVxPduWriter pdu(buf, sizeof buf);
  BuildNetPduHeader(pdu, gs_PHead, p->szCommPWD, 0xFFFF, NET_CMD_CONTROL, 1, 0);
  pdu.AppendLong(2, seconds);
  size_t len = pdu.Finish();
  int rc = len ? udp_sendto(p->nSockFd, buf, int(len), p->szAmbrelIP, m_nAdapterPort) : -1;
  m_Trace.VxTrace(6, "%16.16s %d ShuntdownUPS delay:%d IP:%s ret:%d\r\n", SRC_NAME, __LINE__, seconds, p->szAmbrelIP,
                  rc);
  return rc;
}

void CUdpCtrl::WriteRecord() {
  if (m_pUPS_DATA) m_Shm.write_shm_state(m_pUPS_DATA);
}

CUdpCtrl::RecvResult CUdpCtrl::ReceiveOne(PAMBREL_TASK_VAR p) {
  BYTE buf[1500];
  socklen_t fromLen = sizeof p->RcvSock;
  ssize_t n = recvfrom(p->nSockFd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&p->RcvSock), &fromLen);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? RECV_NONE : RECV_ERROR;
  in_addr adapter{};
  if (inet_pton(AF_INET, p->szAmbrelIP, &adapter) != 1 || p->RcvSock.sin_addr.s_addr != adapter.s_addr)
    return RECV_OTHER;
  if (m_nLinkIndex > 12 && m_pUPS_DATA) {
    m_pUPS_DATA->sDisConnState = 0;
    WriteRecord();
  }
  m_nLinkIndex = 0;
  char ip[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &p->RcvSock.sin_addr, ip, sizeof ip);
  p->pRcvDataPtr = buf;
  TraceRcvNetPdu(buf, int(n), p, ip, ntohs(p->RcvSock.sin_port));
  p->pRcvDataPtr = nullptr;
  return RECV_ADAPTER;
}

void CUdpCtrl::RevAmbrelData(PAMBREL_TASK_VAR p) {
  using namespace std::chrono;
  int count = 0;
  // One deadline for the whole step: a steady stream of datagrams cannot hold the
  // loop, and so the countdowns, in here.
  const auto deadline = steady_clock::now() + m_Timing.nReceiveWindow;
  for (;;) {
    auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pfd{p->nSockFd, POLLIN, 0};
    int ret = poll(&pfd, 1, int(left.count()));
    if (ret < 0 && errno == EINTR) continue;
    if (ret <= 0) break;
    RecvResult r = ReceiveOne(p);
    if (r == RECV_ADAPTER) {
      ++count;
      m_Trace.VxTrace(2, "[%d]selectret--->%d tv.tv_sec--->%d tv.tv_usec--->%d\r\n", count, ret,
                      int(left.count() / 1000), int(left.count() % 1000 * 1000));
    }
  }
  // What is already queued is still read.
  for (int i = 0; i < m_Timing.nDrainMax; ++i) {
    RecvResult r = ReceiveOne(p);
    if (r == RECV_NONE) break;
    if (r == RECV_ADAPTER) ++count;
  }
  if (count) return;
  if (m_nLinkIndex <= 12) {
    ++m_nLinkIndex;
    m_Trace.VxTrace(1, "%16.16s,%04d, WaitReply fail m_nLinkIndex=%d!\r\n", SRC_NAME, __LINE__, int(m_nLinkIndex));
  } else if (m_pUPS_DATA && m_pUPS_DATA->sDisConnState == 0) {
    m_pUPS_DATA->sDisConnState = 1;
    WriteRecord();
    gs_PHead = PduMark{};
    m_bRatingsReceived = false;
  }
}

void CUdpCtrl::DecodeRating(const NET_PDU_DATA& item, PAMBREL_TASK_VAR p) {
  struMesg& r = *m_pUPS_DATA;
  std::string text = PduItemText(item);
  switch (item.ParaId) {
    case 1:
      CopyText(r.cCompanyName, text);
      break;
    case 2:
      CopyText(r.cUpsModel, text);
      break;
    case 3:
      CopyText(r.cVersion, text);
      break;
    case 4:
      r.fRate_AcIn = float(std::strtod(text.c_str(), nullptr));
      break;
    case 5:
      r.fRate_Load = float(std::strtod(text.c_str(), nullptr));
      break;
    case 6: {
      double v = std::strtod(text.c_str(), nullptr);
      r.fRate_DcValue = float(v);
      p->nBatRatVol = std::isfinite(v) && std::fabs(v) < 1e9 ? int(v) : 0;
      break;
    }
    case 7:
      r.fRate_AcFre = float(std::strtod(text.c_str(), nullptr));
      break;
    default:
      break;
  }
}

void CUdpCtrl::DecodeStatus(const NET_PDU_DATA& item, PAMBREL_TASK_VAR p) {
  struMesg& r = *m_pUPS_DATA;
  int32_t v32 = 0;
  int16_t v16 = 0;
  PduItemValue(item, v32);
  PduItemValue(item, v16);
  m_Trace.VxTrace(6, "%16.16s %d ID:%08X--%d-%08X\r\n", SRC_NAME, __LINE__, item.ParaId,
                  item.ParaId < 0x8000 ? v32 : int(v16), item.ParaId < 0x8000 ? unsigned(v32) : unsigned(int(v16)));
  if (item.ParaId < 0x8000) {
    if (item.ParaType != NET_TYPE_LONG || !PduItemValue(item, v32)) return;
    float value = float(v32) * 0.01f;
    switch (item.ParaId) {
      case 1:
        r.fAcInValue = value;
        break;
      case 3:
        r.fAcOutValue = value;
        break;
      case 4:
        r.fLoad = value;
        break;
      case 5:
        r.fAcFreValue = value;
        break;
      case 6:
        r.fDcValue = float(UpsBatVolToCap(value, float(p->nBatRatVol), p->nUpsType));
        m_Trace.VxTrace(5, "Battery voltage:%.2f capacity:%.0f\r\n", value, r.fDcValue);
        return;
      case 7:
        r.fUpsTemp = value;
        break;
      default:
        return;
    }
    m_Trace.VxTrace(5, "Value %d:%.2f\r\n", item.ParaId, value);
    return;
  }
  if (item.ParaType != NET_TYPE_SHORT || !PduItemValue(item, v16)) return;
  short* word = nullptr;
  switch (item.ParaId) {
    case 0x8000:
      word = &r.sBuzzerState;
      break;
    case 0x8001:
    case 0x8016:
      word = &r.sShutdownState;
      break;
    case 0x8002:
    case 0x8024:
      word = &r.sTestState;
      break;
    case 0x8003:
      word = &r.sUpsTypeState;
      p->nUpsType = v16;
      break;
    case 0x8004:
    case 0x8020:
      word = &r.sFaultState;
      break;
    case 0x8005:
    case 0x8022:
      word = &r.sByPassState;
      break;
    case 0x8006:
    case 0x8021:
      word = &r.sBatLowState;
      break;
    case 0x8007:
    case 0x8011:
      word = &r.sAcFailState;
      break;
    case NET_PARA_MAC:
      word = &r.sDisConnState;
      break;
    default:
      return;
  }
  *word = v16;
  m_Trace.VxTrace(5, "State %04X:%d\r\n", item.ParaId, v16);
}

int CUdpCtrl::TraceRcvNetPdu(const BYTE* data, int len, PAMBREL_TASK_VAR p, const char* ip, int port) {
  CVxPduReader pdu(data, size_t(std::max(len, 0)));
  if (!pdu.HasMark(NET_HEAD_MARK) && !pdu.HasMark(NET_HEAD_MARK_A5)) {
    m_Trace.VxTrace(0, "Sync head error! Head:%08X gs_PHead:%08X\r\n", pdu.MarkWord(), ReadLE32(gs_PHead.data()));
    return 0;
  }
  if (!pdu.HeadValid()) {
    m_Trace.VxTrace(0, "Datagram of %d bytes from %s is shorter than its head\r\n", len, ip);
    return 0;
  }
  const NET_COMM_PDU_HEAD& h = pdu.Head();
  // A reply must answer one of the last queries sent.
  int16_t d = int16_t(WORD(p->nOrder) - h.Order);
  if (d > 10 || d < -10) {
    m_Trace.VxTrace(0, "Reply order %u out of window, last sent %u\r\n", unsigned(h.Order), unsigned(WORD(p->nOrder)));
    return 0;
  }
  PduMark old = gs_PHead;
  std::copy_n(data, 4, gs_PHead.begin());
  m_Trace.VxTrace(10, "Update Head:%08X-%08X\r\n", ReadLE32(old.data()), ReadLE32(gs_PHead.data()));
  m_Trace.VxTrace(6, "From %s:%d\r\n", ip, port);
  m_Trace.VxTrace(6, "Pdu HeadLen------>%d DataLen------>%d Order------>%d\r\n", h.PduHeadLen, h.PduDataLen, h.Order);
  m_Trace.VxTrace(6, "nOrder=%d,TaskVar->nOrder=%d\r\n", h.Order, int(p->nOrder));
  m_Trace.VxTrace(6, "Pdu Version------>%d Control------>%d CommandId------>%d\r\n", h.Version, h.Control,
                  h.CommandId);
  m_Trace.VxTrace(6, "SrcAddr------>%d DestAddr------>%d\r\n", h.PduHeadEx.SrcAddr, h.PduHeadEx.DestAddr);
  const BYTE* mac = h.PduHeadEx.Mac;
  m_Trace.VxTrace(6, "Mac ADDR:%02X-%02X-%02X-%02X-%02X-%02X\r\n", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  m_Trace.VxTrace(6, "=====================================================\r\n");

  if (m_pUPS_DATA) {
    CVxPduItemWalk walk = pdu.Items(h.PduDataLen);
    NET_PDU_DATA item;
    while (walk.Next(item)) {
      if (h.CommandId == NET_CMD_RATING_REPLY)
        DecodeRating(item, p);
      else if (h.CommandId == NET_CMD_DATA_REPLY)
        DecodeStatus(item, p);
    }
    if (h.CommandId == NET_CMD_RATING_REPLY) m_bRatingsReceived = true;
    m_pUPS_DATA->nMesgLen = m_nmemoyindex++;
    WriteRecord();
  }
  m_Trace.VxTrace(5, "%16.16s %d m_nmemoyindex= %d\r\n", SRC_NAME, __LINE__, m_nmemoyindex);
  return 1;
}

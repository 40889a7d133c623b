// The agent's side of the adapter protocol: queries and the UPS turn-off command to
// its one adapter, the receive step, and the decoding of replies into the state record.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <ctime>
#include <string>

#include "VxPacket.h"
#include "configfile.h"
#include "dez_idederu.h"
#include "shm_sem.h"

inline constexpr int AMBREL_PORT = 7001;

// Wall-clock seconds for the countdowns and the query pacing, and the agent's pauses.
class ITendrelClock {
 public:
  virtual ~ITendrelClock() = default;
  virtual time_t Now() = 0;
  virtual void Sleep(std::chrono::milliseconds d) = 0;
};
ITendrelClock& SystemClock();

// The agent's intervals; tests shorten them.
struct TendrelTiming {
  std::chrono::milliseconds nReceiveWindow{1000};  // one receive step, in all
  int nRepeatQuerySeconds = 3;                     // pacing of the second query and of rating queries
  std::chrono::milliseconds nTurnOffGap{1000};     // between the two turn-off commands
  std::chrono::milliseconds nShutdownWait{5000};   // before the shutdown script
  int nDrainMax = 256;                             // datagrams read after the window closed
};

struct AMBREL_TASK_VAR {
  sockaddr_in SndSock{};
  sockaddr_in RcvSock{};
  int nSockFd = -1;
  uint32_t nOrder = 1;
  short* pComPollDevAdr = nullptr;
  const BYTE* pRcvDataPtr = nullptr;
  int nBatRatVol = 0;
  time_t tLastSendQeryCmd = 0;
  uint32_t nPollIndex = 0;
  int nUpsType = 0;
  char szCommPWD[20] = {};
  char szAmbrelIP[16] = {};
};
typedef AMBREL_TASK_VAR* PAMBREL_TASK_VAR;

// Battery capacity in percent (0..100) of voltage V, rated voltage R and UPS type.
int UpsBatVolToCap(float BatVol, float BatRateVol, int UpsType);

class CUdpCtrl {
 public:
  CUdpCtrl(CDezTrace& trace, CShmSem& shm, ITendrelClock& clock, const TendrelTiming& timing)
      : m_Trace(trace), m_Shm(shm), m_Clock(clock), m_Timing(timing) {}
  ~CUdpCtrl();

  // A UDP socket bound to any address and Port, broadcast allowed: the socket, -1 when
  // none can be made, -2 when it cannot be bound.
  int udp_open(sockaddr_in* pSock, int Port);
  int udp_sendto(int sFd, const BYTE* buf, int len, const char* ip, int port);
  // Every head field but PduDataLen, which Finish fills after the items.
  bool BuildNetPduHeader(CVxPduWriter& pdu, const PduMark& pHead, const char* pPWD, WORD Control, WORD CommandId,
                         WORD SrcAddr, uint32_t nOrder);

  void SendQueryData(PAMBREL_TASK_VAR pCtrlVar, const PduMark& pHead, int bSecondSend);
  void SendQueryRating(PAMBREL_TASK_VAR pCtrlVar, const PduMark& pHead);
  // With a head adopted: a rating query at the repeat pace until ratings arrived.
  void SendPendingRating(PAMBREL_TASK_VAR pCtrlVar, const PduMark& pHead);
  // Reads the configuration again into *pCfg and sends the turn-off command.
  int ShuntdownUPS(PAMBREL_TASK_VAR pCtrlVar, CfgData* pCfg, const std::string& cfgPath);
  void RevAmbrelData(PAMBREL_TASK_VAR pCtrlVar);
  // Checks and decodes one datagram: 1 taken, 0 refused.
  int TraceRcvNetPdu(const BYTE* data, int len, PAMBREL_TASK_VAR TaskVar, const char* ip, int port);

  bool HeadAdopted() const { return gs_PHead[0] != 0; }

  AMBREL_TASK_VAR TaskVar;
  PduMark gs_PHead{};  // the mark in use; all zero: none adopted
  uint32_t m_nLinkIndex = 0;
  int m_nmemoyindex = 0;
  bool m_bRatingsReceived = false;
  time_t m_tLastRatingQuery = 0;
  struMesg* m_pUPS_DATA = nullptr;
  int m_nAdapterPort = AMBREL_PORT;

 private:
  enum RecvResult { RECV_NONE, RECV_ERROR, RECV_OTHER, RECV_ADAPTER };
  RecvResult ReceiveOne(PAMBREL_TASK_VAR p);
  void Send(PAMBREL_TASK_VAR p, const BYTE* buf, size_t len, const char* what);
  void DecodeRating(const NET_PDU_DATA& item, PAMBREL_TASK_VAR p);
  void DecodeStatus(const NET_PDU_DATA& item, PAMBREL_TASK_VAR p);
  void WriteRecord();

  CDezTrace& m_Trace;
  CShmSem& m_Shm;
  ITendrelClock& m_Clock;
  const TendrelTiming& m_Timing;
};

// The UPS state record in System V shared memory, guarded by one System V semaphore.
// Outside programs read the record and write the two request fields (nSet, cMesgTxt);
// they rely on the key, the 240-byte layout and the semaphore protocol below.
#pragma once

#include <sys/types.h>

#include "VxPlatform/WinTypes.h"

#define UPS_SHM_KEY 6998
inline constexpr size_t UPS_DATA_SIZE = 240;

struct UPS_DATA_Status {
  int nMesgLen;        // count of accepted adapter datagrams at the write
  char cMesgTxt[120];  // request text; "shutdown" asks the agent to end
  int nSet;            // request: 1 = read the configuration again
  float fAcInValue;
  float fAcOutValue;
  float fAcFreValue;
  float fDcValue;  // battery capacity in percent
  float fUpsTemp;
  float fLoad;
  int nWarnStatus;
  float fRate_AcIn;
  float fRate_DcValue;
  float fRate_AcFre;
  float fRate_Load;
  char cCompanyName[18];
  char cUpsModel[16];
  char cVersion[16];
  short sBuzzerState;
  short sShutdownState;
  short sTestState;
  short sUpsTypeState;
  short sFaultState;
  short sByPassState;
  short sBatLowState;
  short sAcFailState;
  short sDisConnState;
};
typedef UPS_DATA_Status struMesg;

// The record as it lies in the segment (little-endian, i386 offsets).
void PackUpsData(const struMesg& rec, BYTE (&out)[UPS_DATA_SIZE]);
void UnpackUpsData(const BYTE (&in)[UPS_DATA_SIZE], struMesg& rec);

// The key of the segment and the semaphore: 6998; tests that set $WATTLORE_IPC_PREFIX
// get a key of their own so parallel runs never meet.
key_t TendrelShmKey();

class CShmSem {
 public:
  explicit CShmSem(key_t key = TendrelShmKey()) : m_Key(key) {}

  // Makes the semaphore set and the segment, both exclusively, mode 0600.
  int create_shm();
  // Removes the segment and the semaphore set left by an earlier run.
  int delete_shm();
  // Copies the whole record into or out of the segment under the semaphore.
  int write_shm(const struMesg* rec);
  int read_shm(struMesg* rec);
  // The agent's own write: every field but the two requests, which are taken over
  // from the shared copy under the semaphore so a request written since the agent's
  // last read survives. bClearSet acknowledges a reload request.
  int write_shm_state(const struMesg* rec, bool bClearSet = false);

  int LockSem();
  int UnlkSem();

  key_t Key() const { return m_Key; }

 private:
  int Copy(struMesg* rec, int mode);

  key_t m_Key;
};

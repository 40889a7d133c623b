#include "shm_sem.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "VxPlatform/Archive.h"

namespace {

enum { COPY_OUT, COPY_IN, COPY_STATE, COPY_STATE_CLEAR_SET };

}  // namespace

void PackUpsData(const struMesg& r, BYTE (&out)[UPS_DATA_SIZE]) {
  CArchive w(CArchive::store, out, sizeof out);
  w << r.nMesgLen;
  w.Write(r.cMesgTxt, sizeof r.cMesgTxt);
  w << r.nSet;
  for (float f : {r.fAcInValue, r.fAcOutValue, r.fAcFreValue, r.fDcValue, r.fUpsTemp, r.fLoad}) w << f;
  w << r.nWarnStatus;
  for (float f : {r.fRate_AcIn, r.fRate_DcValue, r.fRate_AcFre, r.fRate_Load}) w << f;
  w.Write(r.cCompanyName, sizeof r.cCompanyName);
  w.Write(r.cUpsModel, sizeof r.cUpsModel);
  w.Write(r.cVersion, sizeof r.cVersion);
  for (short s : {r.sBuzzerState, r.sShutdownState, r.sTestState, r.sUpsTypeState, r.sFaultState, r.sByPassState,
                  r.sBatLowState, r.sAcFailState, r.sDisConnState})
    w << s;
}

void UnpackUpsData(const BYTE (&in)[UPS_DATA_SIZE], struMesg& r) {
  CArchive rd(in, sizeof in);
  rd >> r.nMesgLen;
  rd.Read(r.cMesgTxt, sizeof r.cMesgTxt);
  rd >> r.nSet;
  for (float* f : {&r.fAcInValue, &r.fAcOutValue, &r.fAcFreValue, &r.fDcValue, &r.fUpsTemp, &r.fLoad}) rd >> *f;
  rd >> r.nWarnStatus;
  for (float* f : {&r.fRate_AcIn, &r.fRate_DcValue, &r.fRate_AcFre, &r.fRate_Load}) rd >> *f;
  rd.Read(r.cCompanyName, sizeof r.cCompanyName);
  rd.Read(r.cUpsModel, sizeof r.cUpsModel);
  rd.Read(r.cVersion, sizeof r.cVersion);
  for (short* v : {&r.sBuzzerState, &r.sShutdownState, &r.sTestState, &r.sUpsTypeState, &r.sFaultState,
                   &r.sByPassState, &r.sBatLowState, &r.sAcFailState, &r.sDisConnState})
    rd >> *v;
}

key_t TendrelShmKey() {
  const char* prefix = std::getenv("WATTLORE_IPC_PREFIX");
  if (!prefix || !*prefix) return UPS_SHM_KEY;
  // FNV-1a of the prefix, kept clear of the real key.
  uint32_t h = 2166136261u;
  for (char c : std::string_view(prefix)) h = (h ^ BYTE(c)) * 16777619u;
  return key_t(0x54000000u | (h & 0x00FFFFFFu));
}

int CShmSem::create_shm() {
  if (semget(m_Key, 1, IPC_CREAT | IPC_EXCL | 0600) < 0) {
    perror("Create semaphore error");
    return 0;
  }
  if (shmget(m_Key, UPS_DATA_SIZE, IPC_CREAT | IPC_EXCL | 0600) < 0) {
    perror("Create share memory error");
    return 0;
  }
  return 1;
}

int CShmSem::delete_shm() {
  int shmid = shmget(m_Key, UPS_DATA_SIZE, IPC_CREAT | 0600);
  if (shmid < 0)
    perror("Get share memory error");
  else if (shmctl(shmid, IPC_RMID, nullptr) < 0)
    perror("Remove share memory error");
  int semid = semget(m_Key, 1, IPC_CREAT | 0600);
  if (semid < 0)
    perror("Get semaphore error");
  else if (semctl(semid, 0, IPC_RMID) < 0)
    perror("Remove semaphore memory error");
  return 1;
}

int CShmSem::LockSem() {
  int semid = semget(m_Key, 1, IPC_CREAT | 0600);
  if (semid < 0) {
    perror("LockSem() Get semaphore error");
    return 0;
  }
  // Wait until free, then take it; the undo releases it should we die holding it.
  sembuf LockOp[2] = {{0, 0, 0}, {0, 1, SEM_UNDO}};
  while (semop(semid, LockOp, 2) < 0) {
    if (errno == EINTR) continue;
    perror("LockSem() Lock semaphore error");
    return 0;
  }
  return 1;
}

int CShmSem::UnlkSem() {
  int semid = semget(m_Key, 1, IPC_CREAT | 0600);
  if (semid < 0) {
    perror("UnlkSem() Get semaphore error");
    return 0;
  }
  sembuf UnlckOp[1] = {{0, -1, IPC_NOWAIT | SEM_UNDO}};
  if (semop(semid, UnlckOp, 1) < 0) {
    perror("UnlkSem() Unlock semaphore error");
    return 0;
  }
  return 1;
}

int CShmSem::Copy(struMesg* rec, int mode) {
  const char* what = mode == COPY_OUT ? "read.out" : "write.out";
  char text[64];
  int shmid = shmget(m_Key, UPS_DATA_SIZE, IPC_CREAT | 0600);
  if (shmid < 0) {
    std::snprintf(text, sizeof text, "%s Get share memory error", what);
    perror(text);
    return 0;
  }
  void* mem = shmat(shmid, nullptr, 0);
  if (mem == reinterpret_cast<void*>(-1)) {
    std::snprintf(text, sizeof text, "%s Attach memory error", what);
    perror(text);
    return 0;
  }
  // Only whole records pass through the segment; the copy goes through a buffer so
  // the field layout is the segment's, not this compiler's.
  BYTE buf[UPS_DATA_SIZE];
  bool locked = LockSem();
  std::memcpy(buf, mem, sizeof buf);
  if (mode == COPY_OUT) {
    UnpackUpsData(buf, *rec);
  } else {
    struMesg shared{};
    UnpackUpsData(buf, shared);
    struMesg out = *rec;
    if (mode != COPY_IN) {
      std::memcpy(out.cMesgTxt, shared.cMesgTxt, sizeof out.cMesgTxt);
      out.nSet = mode == COPY_STATE_CLEAR_SET ? 0 : shared.nSet;
    }
    PackUpsData(out, buf);
    std::memcpy(mem, buf, sizeof buf);
  }
  if (locked) UnlkSem();
  if (shmdt(mem) < 0) {
    std::snprintf(text, sizeof text, "%s detach memory error", what);
    perror(text);
  }
  return 1;
}

int CShmSem::write_shm(const struMesg* rec) { return Copy(const_cast<struMesg*>(rec), COPY_IN); }
int CShmSem::read_shm(struMesg* rec) { return Copy(rec, COPY_OUT); }
int CShmSem::write_shm_state(const struMesg* rec, bool bClearSet) {
  return Copy(const_cast<struMesg*>(rec), bClearSet ? COPY_STATE_CLEAR_SET : COPY_STATE);
}

#include "shm_sem.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "VxByteStream.h"

namespace {

enum { COPY_OUT, COPY_IN, COPY_STATE, COPY_STATE_CLEAR_SET };

void PutText(CVxByteWriter& w, const char* text, size_t n) { w.PutBytes(text, n); }

}  // namespace

void PackUpsData(const struMesg& r, BYTE (&out)[UPS_DATA_SIZE]) {
  CVxByteWriter w(out, sizeof out);
  w.Put32(DWORD(r.nMesgLen));
  PutText(w, r.cMesgTxt, sizeof r.cMesgTxt);
  w.Put32(DWORD(r.nSet));
  for (float f : {r.fAcInValue, r.fAcOutValue, r.fAcFreValue, r.fDcValue, r.fUpsTemp, r.fLoad}) w.PutFloat(f);
  w.Put32(DWORD(r.nWarnStatus));
  for (float f : {r.fRate_AcIn, r.fRate_DcValue, r.fRate_AcFre, r.fRate_Load}) w.PutFloat(f);
  PutText(w, r.cCompanyName, sizeof r.cCompanyName);
  PutText(w, r.cUpsModel, sizeof r.cUpsModel);
  PutText(w, r.cVersion, sizeof r.cVersion);
  for (short s : {r.sBuzzerState, r.sShutdownState, r.sTestState, r.sUpsTypeState, r.sFaultState, r.sByPassState,
                  r.sBatLowState, r.sAcFailState, r.sDisConnState})
    w.Put16(WORD(s));
}

void UnpackUpsData(const BYTE (&in)[UPS_DATA_SIZE], struMesg& r) {
  CVxByteReader rd(in, sizeof in);
  DWORD d = 0;
  WORD s = 0;
  auto i32 = [&](int& v) { rd.Get32(d), v = int(d); };
  auto f32 = [&](float& v) { rd.Get32(d), v = std::bit_cast<float>(d); };
  auto i16 = [&](short& v) { rd.Get16(s), v = short(s); };
  i32(r.nMesgLen);
  rd.GetBytes(r.cMesgTxt, sizeof r.cMesgTxt);
  i32(r.nSet);
  for (float* f : {&r.fAcInValue, &r.fAcOutValue, &r.fAcFreValue, &r.fDcValue, &r.fUpsTemp, &r.fLoad}) f32(*f);
  i32(r.nWarnStatus);
  for (float* f : {&r.fRate_AcIn, &r.fRate_DcValue, &r.fRate_AcFre, &r.fRate_Load}) f32(*f);
  rd.GetBytes(r.cCompanyName, sizeof r.cCompanyName);
  rd.GetBytes(r.cUpsModel, sizeof r.cUpsModel);
  rd.GetBytes(r.cVersion, sizeof r.cVersion);
  for (short* v : {&r.sBuzzerState, &r.sShutdownState, &r.sTestState, &r.sUpsTypeState, &r.sFaultState,
                   &r.sByPassState, &r.sBatLowState, &r.sAcFailState, &r.sDisConnState})
    i16(*v);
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

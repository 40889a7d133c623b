// The jobs that the alarm dispatcher queues to the channel workers: zero-filled
// records of fixed fields, each text cut to its field less one byte (never inside a
// UTF-8 sequence), so every field ends with a zero byte.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>

#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/WinTypes.h"

struct tagWARN_BP_JOB {
  char szFrom[24];
  char szTarget[24];  // the receiver's number
  char szMessage[32];  // the pager code to dial
};

struct tagWARN_SMS_JOB {
  char szFrom[24];
  char szTarget[24];
  BYTE byCoding;  // always 1
  char szText[160];
};
inline constexpr size_t kWarnSmsTextMax = 139;  // bytes of szText that are filled at most

struct tagWARN_EMAIL_JOB {
  char szFrom[24];
  char szTarget[64];  // the receiver's address
  char szSubject[128];
  char szBody[512];
};

// A network message (text) or a sound (the wave file's full path).
struct tagWARN_MSG_JOB {
  char szFrom[24];
  char szText[256];
  BYTE byCount;  // always 1
};
static_assert(sizeof(tagWARN_MSG_JOB) == 281);

// Copies at most `limit` bytes (and at most the field less one) of `text`.
template <size_t N>
void CopyWarnField(char (&field)[N], std::string_view text, size_t limit = N - 1) {
  std::string_view cut = vxp::Utf8Prefix(text, std::min(limit, N - 1));
  std::memcpy(field, cut.data(), cut.size());
  std::memset(field + cut.size(), 0, N - cut.size());
}

// A new zero-filled job.
template <class Job>
std::unique_ptr<Job> NewWarnJob() {
  auto job = std::make_unique<Job>();
  std::memset(job.get(), 0, sizeof(Job));
  return job;
}

inline std::unique_ptr<tagWARN_MSG_JOB> NewWarnMsgJob(std::string_view from, std::string_view text) {
  auto job = NewWarnJob<tagWARN_MSG_JOB>();
  CopyWarnField(job->szFrom, from);
  CopyWarnField(job->szText, text);
  job->byCount = 1;
  return job;
}

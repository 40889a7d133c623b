// Trace objects that live in the probe libraries' own memory.
#pragma once

class CVxTrace;

#define VXTRACE_PROBE_API(prefix)                                          \
  extern "C" {                                                             \
  /* Builds the object of `slot` (0 or 1) in the library's static data. */ \
  CVxTrace* prefix##Open(int slot);                                        \
  void prefix##Close(int slot);                                            \
  /* An object on the heap, built by code of the library. */               \
  CVxTrace* prefix##New();                                                 \
  /* Room for one object in the library's static data. */                  \
  void* prefix##Storage();                                                 \
  int prefix##Trace(int slot, int bit, const char* format, ...)            \
      __attribute__((format(printf, 3, 4)));                               \
  }

VXTRACE_PROBE_API(VxTraceProbe)
VXTRACE_PROBE_API(VxTraceLongProbe)

inline constexpr const char* kProbeModule = "libVxTraceProbe.so";
inline constexpr const char* kLongProbeModule = "libVxTraceProbeWithAFileNameLongerThanAnEntry.so";

#include "TraceProbe.h"

#include <cstdarg>
#include <new>

#include "VxTrace/VxTrace.h"

#ifdef PROBE_LONG
#define PROBE(name) VxTraceLongProbe##name
#else
#define PROBE(name) VxTraceProbe##name
#endif

namespace {
alignas(CVxTrace) unsigned char g_slots[2][sizeof(CVxTrace)];
alignas(CVxTrace) unsigned char g_storage[sizeof(CVxTrace)];
CVxTrace* g_objects[2];
}  // namespace

CVxTrace* PROBE(Open)(int slot) {
  if (!g_objects[slot]) g_objects[slot] = new (g_slots[slot]) CVxTrace;
  return g_objects[slot];
}

void PROBE(Close)(int slot) {
  if (g_objects[slot]) g_objects[slot]->~CVxTrace();
  g_objects[slot] = nullptr;
}

CVxTrace* PROBE(New)() { return new CVxTrace; }

void* PROBE(Storage)() { return g_storage; }

int PROBE(Trace)(int slot, int bit, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = PROBE(Open)(slot)->DbgTrace(bit, format, ap);
  va_end(ap);
  return n;
}

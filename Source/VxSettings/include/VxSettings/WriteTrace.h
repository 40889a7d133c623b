// The trace wrapper of a module. Every program and library that traces links the
// static library VxWriteTrace, so each module has its own copy of WriteTrace and its
// own CVxTrace object, and its lines are attributed to it.
#pragma once

// Forwards to CVxTrace::DbgTrace of the module's trace object (made at the first
// call, destroyed at exit) and returns its result: the text's length, 0 when nothing
// was written. A module that may trace first from several threads at once is safe:
// the object is made once.
__attribute__((visibility("hidden"), format(printf, 2, 3))) int WriteTrace(int nBit, const char* format, ...);

// Whether WriteTrace(nBit, ...) would write a line now: checked once before a loop of
// per-item lines, so those cost nothing while their bit is off.
__attribute__((visibility("hidden"))) bool WriteTraceOn(int nBit);

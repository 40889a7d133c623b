// Integer aliases used by the suite's formats and interfaces. DWORD is 32 bits on
// every platform the suite runs on; never use `long` in a format.
#pragma once

#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int BOOL;
// A module handle is any address inside the module (resolved with dladdr); null
// means the running program.
typedef const void* HINSTANCE;
typedef HINSTANCE HMODULE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

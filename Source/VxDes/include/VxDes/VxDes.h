// The exported single-block routine: standard DES of one 8-byte block under an 8-byte
// key. Mode 1 deciphers; every other mode enciphers. Input and output may be the same.
#pragma once

#include "VxPlatform/WinTypes.h"

void VxDes(const BYTE* input, BYTE* output, const BYTE* key, WORD mode);

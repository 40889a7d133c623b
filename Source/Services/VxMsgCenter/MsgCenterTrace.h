// The centre's developer trace: trace switch 600 of the program.
#pragma once

void MsgCenterTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

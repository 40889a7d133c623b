// Registration as a service process, for the old system family that needs it: looks the
// system call up at run time. 1 when it was found, 0 when the library or the call is
// missing (always here; the host never takes that path).
#pragma once

int RegisterAsServiceProcess(int bRegister);

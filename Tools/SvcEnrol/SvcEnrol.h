// Registers a program to start with the system, as a systemd unit of its own run as
// root, and removes it again. Writing units needs root; failures of the WNT functions
// are reported as a watch line and a line on standard error, caption "Error".
#pragma once

extern "C" {

// remove = 0: makes sure the unit `name` starts `command`, replacing the command of an
// existing unit; remove != 0: deletes the unit when it starts exactly `command`.
// Failures are silent.
void W95SvcEnrol(const char* name, const char* command, int remove);
// Writes and enables <name>.service, which runs `path` as given at boot; an existing
// unit of that name is an error.
void WNTSvcEnrol(const char* name, const char* path);
// Stops the unit when it is active, then disables and deletes it.
void WNTUnSvcEnrol(const char* name);
}

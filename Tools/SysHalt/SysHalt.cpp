// SysHalt [n]: powers the computer off through the [Power] commands. n = 2 forces all
// applications (a power-off no inhibitor can veto); every other n, none included, is
// the ordinary power-off, whose stop time-out already ends programs that do not answer.
// The command's own rights decide whether it may; there is no privilege step here.
#include <cstdio>

#include "VxAPI.h"
#include "VxPlatform/CmdLineArgs.h"
#include "VxPlatform/Power.h"
#include "VxPlatform/Profile.h"

int main(int argc, char** argv) {
  CCmdLineArgs args(argc, argv);
  // Further arguments are ignored; a missing or non-numeric one counts as 0.
  const int n = args.GetSize() > 1 ? vxp::ini::ParseLeadingInt(args[1]) : 0;
  const vxp::PowerAction action = n == 2 ? vxp::PowerAction::PowerOffForced : vxp::PowerAction::PowerOff;
  if (vxp::RunPowerCommand(vxp::PowerCommand(action)) != 0) {
    InitWatch("SysHalt", WATCH_ERROR);
    Watch("ExitWindowsEx ERROR\n");
    std::fputs("ExitWindowsEx ERROR\n", stderr);
    return 1;
  }
  return 0;
}

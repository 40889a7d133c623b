// ups_tendrel [-d trace-parameters] [stop]
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Profile.h"
#include "ups_tendrel.h"

namespace {

// The control pipe lives in a folder private to the agent's user: /run/ups_tendrel/
// for root, otherwise one of the user's own; ups_tendrel.ini [Trace] PipeFolder moves it.
std::string PipeFolder(const std::string& folder) {
  std::string def = geteuid() == 0 ? "/run/ups_tendrel/" : "/tmp/ups_tendrel-" + std::to_string(geteuid()) + "/";
  std::string dir = vxp::ini::ReadString(folder + "ups_tendrel.ini", "Trace", "PipeFolder", def);
  if (dir.empty()) dir = def;
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  const char* param = nullptr;
  int c;
  while ((c = getopt(argc, argv, "d:o")) != -1)
    if (c == 'd') param = optarg;

  static CDezTrace trace;
  trace.VxTraceInit(param, nullptr);

  std::vector<std::string> args(argv + optind, argv + argc);
  if (!args.empty() && std::strstr(args[0].c_str(), "stop")) {
    CShmSem shm;
    return TendrelStop(shm);
  }

  // Everything the agent reads, writes and runs lies in its own folder, whatever the
  // folder it was started from.
  TendrelOptions options;
  options.strFolder = vxp::ProgramFolder();
  if (options.strFolder.empty() || chdir(options.strFolder.c_str()) < 0) {
    std::perror("ups_tendrel: cannot enter the program folder");
    return 1;
  }
  options.bRoot = geteuid() == 0;
  options.strPipePath = PipeFolder(options.strFolder) + TRACE_PIPE_NAME;

  CTendrel agent(trace, options);
  return agent.Run(args);
}

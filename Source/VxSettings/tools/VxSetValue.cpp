// Writes one setting for the set-up scripts, through the suite's own store:
//   VxSetValue reg NAME VALUE                 the suite's registry key
//   VxSetValue ini FILE SECTION KEY VALUE     an INI file (relative: program folder)
// A VALUE of "-" is read from the first line of standard input, so that secrets never
// appear on a command line.
#include <cstdio>
#include <iostream>
#include <string>

#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Registry.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: VxSetValue reg NAME VALUE\n       VxSetValue ini FILE SECTION KEY VALUE\n");
  return 2;
}

std::string Value(const char* arg) {
  if (std::string(arg) != "-") return arg;
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string what = argv[1];
  bool ok;
  if (what == "reg" && argc == 4) {
    ok = vxp::reg::WriteString(vxp::reg::kSuiteKey, argv[2], Value(argv[3]));
  } else if (what == "ini" && argc == 6) {
    ok = vxp::ini::WriteString(vxp::ResolveInProgramFolder(argv[2]), argv[3], argv[4], Value(argv[5]));
  } else {
    return Usage();
  }
  if (!ok) std::fprintf(stderr, "VxSetValue: could not write %s\n", argv[2]);
  return ok ? 0 : 1;
}

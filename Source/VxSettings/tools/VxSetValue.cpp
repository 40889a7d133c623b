// Writes one setting for the set-up scripts, through the suite's own store:
//   VxSetValue reg NAME VALUE                 the suite's registry key
//   VxSetValue ini FILE SECTION KEY VALUE     an INI file (relative: program folder)
// Passwords are not written with it: WattloreProtect writes their protected form.
#include <cstdio>
#include <string>

#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Registry.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: VxSetValue reg NAME VALUE\n       VxSetValue ini FILE SECTION KEY VALUE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string what = argv[1];
  bool ok;
  if (what == "reg" && argc == 4) {
    ok = vxp::reg::WriteString(vxp::reg::kSuiteKey, argv[2], argv[3]);
  } else if (what == "ini" && argc == 6) {
    ok = vxp::ini::WriteString(vxp::ResolveInProgramFolder(argv[2]), argv[3], argv[4], argv[5]);
  } else {
    return Usage();
  }
  if (!ok) std::fprintf(stderr, "VxSetValue: could not write %s\n", argv[2]);
  return ok ? 0 : 1;
}

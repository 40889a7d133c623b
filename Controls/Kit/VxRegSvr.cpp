// VxRegSvr [-u] <library>...: registers (or with -u removes) the classes of display-
// control libraries. Each library is opened from the program folder by its bare name
// ("ConduitView" or "ConduitView.so") and its DllRegisterServer or DllUnregisterServer
// is called. A library that cannot be opened, lacks the export or answers a failure
// is named with its code; the exit code is then 1 (2 for a wrong command line).
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ControlKit/Registration.h"
#include "VxPlatform/ProgramFolder.h"

int main(int argc, char** argv) {
  bool unregister = false;
  std::vector<std::string> libraries;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-u") == 0) unregister = true;
    else libraries.emplace_back(argv[i]);
  }
  if (libraries.empty()) {
    std::fprintf(stderr, "usage: VxRegSvr [-u] <library>...\n");
    return 2;
  }
  const char* exportName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  int status = 0;
  for (std::string name : libraries) {
    if (!CControlRegistry::IsBareLibraryName(name)) {
      std::fprintf(stderr, "VxRegSvr: %s: refused, only a library of the program folder is registered\n",
                   name.c_str());
      status = 1;
      continue;
    }
    if (name.size() < 3 || name.compare(name.size() - 3, 3, ".so") != 0) name += ".so";
    std::string path = vxp::ProgramFolder() + name;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      std::fprintf(stderr, "VxRegSvr: %s: cannot open: %s\n", name.c_str(), why ? why : "");
      status = 1;
      continue;
    }
    auto call = reinterpret_cast<PFN_DllRegisterServer>(dlsym(handle, exportName));
    if (!call) {
      std::fprintf(stderr, "VxRegSvr: %s: has no %s\n", name.c_str(), exportName);
      status = 1;
    } else if (HRESULT hr = call(); hr != S_OK) {
      std::fprintf(stderr, "VxRegSvr: %s: %s failed with 0x%08X\n", name.c_str(), exportName, unsigned(hr));
      status = 1;
    } else {
      std::printf("VxRegSvr: %s: %s done\n", name.c_str(), exportName);
    }
    // Left open: the library's static objects may still be referenced at exit.
  }
  return status;
}

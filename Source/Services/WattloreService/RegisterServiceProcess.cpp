#include "RegisterServiceProcess.h"

#include <dlfcn.h>

#include <cstdio>

#include "VxAPI.h"

namespace {
void Box(const char* text) {
  InitWatch("WattloreService.exe", WATCH_ERROR);
  Watch("%s", text);
  fprintf(stderr, "%s\n", text);
}
}  // namespace

int RegisterAsServiceProcess(int bRegister) {
  void* library = dlopen("KERNEL32.DLL", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    Box("handle NULL");
    return 0;
  }
  using Register = unsigned long (*)(unsigned long, unsigned long);
  auto call = reinterpret_cast<Register>(dlsym(library, "RegisterServiceProcess"));
  int found = call ? 1 : 0;
  if (!call)
    Box("Failed!");
  else if (call(0, static_cast<unsigned long>(bRegister)) == 0)
    Box("Failed");
  dlclose(library);
  return found;
}

// Administrators' helper: protects a password for WattloreSE.ini. The value is read
// from standard input (never from the command line, where other users could see it).
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Profile.h"
#include "VxSecret/VxSecret.h"

namespace {

const char* kUsage =
    "Usage: WattloreProtect [SECTION KEY]\n"
    "Reads a value from standard input and prints its protected form, or writes it as\n"
    "KEY of [SECTION] in WattloreSE.ini of the program folder, for example:\n"
    "  WattloreProtect DATABASE DB_PASS\n";

std::string ReadValue() {
  bool terminal = isatty(STDIN_FILENO);
  termios saved{};
  if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::cerr << "Value to protect: " << std::flush;
  }
  std::string value;
  std::getline(std::cin, value);
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << "\n";
  }
  if (!value.empty() && value.back() == '\r') value.pop_back();
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  if (argc != 1 && argc != 3) {
    std::cerr << kUsage;
    return 2;
  }
  std::string value = ReadValue();
  if (value.empty()) {
    std::cerr << "WattloreProtect: no value given, nothing done\n";
    return 1;
  }
  std::string error;
  auto protectedValue = ProtectSecret(value, &error);
  std::fill(value.begin(), value.end(), '\0');
  if (!protectedValue) {
    std::cerr << "WattloreProtect: " << error << "\n";
    return 1;
  }
  if (argc == 1) {
    std::cout << *protectedValue << "\n";
    return 0;
  }
  std::string ini = vxp::ProgramFolder() + "WattloreSE.ini";
  if (!vxp::ini::WriteString(ini, argv[1], argv[2], *protectedValue)) {
    std::cerr << "WattloreProtect: cannot write " << ini << ": " << strerror(errno) << "\n";
    return 1;
  }
  std::cerr << "WattloreProtect: " << argv[2] << " of [" << argv[1] << "] in " << ini << " now holds the protected value\n";
  return 0;
}

#include "ProbeKeys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"

namespace probe {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseKey(const std::string& text, uint8_t key[16]) {
  if (text.size() != 32) return false;
  for (size_t i = 0; i < 16; ++i) {
    int hi = HexValue(text[2 * i]), lo = HexValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    key[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

void Wipe(std::string& s) {
  if (!s.empty()) explicit_bzero(s.data(), s.size());
  s.clear();
}

}  // namespace

ProbeKeys::~ProbeKeys() {
  explicit_bzero(frameKey, sizeof frameKey);
  explicit_bzero(containerKey, sizeof containerKey);
}

int LoadProbeKeys(ProbeKeys& keys, std::string& reason, const std::string& folder) {
  keys = ProbeKeys();
  const std::string path = (folder.empty() ? vxp::ProgramFolder() : folder) + kProbeKeysFile;
  // O_NOFOLLOW: a link could hand us someone else's file; O_NONBLOCK: a FIFO must not hang us.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP)
      reason = path + " is a symbolic link";
    else if (errno == ENOENT)
      reason = path + " is missing";
    else
      reason = path + " cannot be opened: " + std::strerror(errno);
    return 0;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    reason = path + " is not a regular file";
    return 0;
  }
  if (st.st_mode & (S_IROTH | S_IWOTH | S_IWGRP)) {
    close(fd);
    reason = path + " may be read by others or written by others than its owner (mode 0640 or tighter)";
    return 0;
  }
  // The checked descriptor itself is parsed, so the file cannot be swapped in between.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  struct Entry {
    const char* name;
    uint8_t* key;
  } entries[] = {{"FrameKey", keys.frameKey}, {"ContainerKey", keys.containerKey}};
  int ok = 1;
  for (const Entry& e : entries) {
    auto value = vxp::ini::Read(self, "KEYS", e.name);
    if (!value || value->empty()) {
      reason = path + ": [KEYS] " + e.name + " is missing";
      ok = 0;
    } else if (!ParseKey(*value, e.key)) {
      reason = path + ": [KEYS] " + e.name + " is not 32 hexadecimal digits";
      ok = 0;
    }
    if (value) Wipe(*value);
    if (!ok) break;
  }
  close(fd);
  if (!ok) keys = ProbeKeys();
  else reason.clear();
  return ok;
}

}  // namespace probe

#include "VxPlatform/RunFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "VxPlatform/NamedObject.h"
#include "VxPlatform/ProgramFolder.h"

namespace vxp {

std::string RunFolder() {
  std::string dir;
  if (const char* env = std::getenv("WATTLORE_RUN_DIR"); env && *env)
    dir = NormalizePath(env);
  else if (geteuid() == 0)
    dir = "/run/wattlore";
  else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
    dir = std::string(xdg) + "/wattlore";
  else
    dir = ProgramFolder() + "run";
  if (dir.empty()) return {};
  if (dir.back() == '/') dir.pop_back();
  if (mkdir(dir.c_str(), 0770) == 0) {
    // Made here: the suite's group may use it, whatever the umask took away. A folder
    // that was there already keeps what its owner gave it.
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      TakeSuiteGroup(fd);
      fchmod(fd, 0770);
      close(fd);
    }
  } else if (errno != EEXIST) {
    return {};
  }
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return dir + "/";
}

}  // namespace vxp

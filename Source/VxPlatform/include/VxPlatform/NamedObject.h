// Named kernel objects with Windows lifetime. Object `N` ("Global\" or "Local\" dropped)
// is the file /dev/shm/wattlore.<$WATTLORE_IPC_PREFIX><N> with a lock file beside it.
// Every holder keeps a shared lock on the lock file; an opener that finds no other
// holder re-initialises the object (zeroed), and the object is gone once the last
// holder has closed it or died.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vxp {

// "Global\X", "Local\X" and "X" name one object; path separators cannot escape /dev/shm.
std::string ObjectName(std::string_view name);
std::string ObjectPath(std::string_view name);

class NamedObject {
 public:
  // Creates the object, or opens it when another holder has it (CreateFileMapping).
  // An existing object keeps its size; it must be at least `size` bytes.
  // Returns null with errno set on failure.
  static std::unique_ptr<NamedObject> Create(std::string_view name, size_t size, mode_t mode = 0660);
  // Opens the object only when another holder has it (OpenFileMapping).
  static std::unique_ptr<NamedObject> OpenExisting(std::string_view name);

  ~NamedObject();
  NamedObject(const NamedObject&) = delete;
  NamedObject& operator=(const NamedObject&) = delete;

  void* Data() const { return data_; }
  size_t Size() const { return size_; }
  // True when this opener found no other holder: the region is new and zeroed.
  bool IsNew() const { return new_; }
  uid_t OwnerUid() const { return owner_; }
  const std::string& Path() const { return path_; }

 private:
  NamedObject() = default;
  static std::unique_ptr<NamedObject> Open(std::string_view name, size_t size, mode_t mode, bool create);

  std::string path_;
  int lockFd_ = -1;
  void* data_ = nullptr;
  size_t size_ = 0;
  bool new_ = false;
  uid_t owner_ = 0;
};

// Whether some process holds the object. Neither creates nor takes it.
bool NamedObjectExists(std::string_view name);

// Gives a file or folder that this process made for the suite the group of the program
// folder (the installation's group), so that the suite's programs of that group can
// open what the root service creates. Done where the process may: as root, or as a
// member of that group; otherwise the file keeps its group. True when it has that group.
bool TakeSuiteGroup(int fd);

}  // namespace vxp

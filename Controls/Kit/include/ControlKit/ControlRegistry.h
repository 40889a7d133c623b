// Where display controls come from. A class id ("{…}", any case) or ProgID is looked up
// first in the process table, which linked control libraries fill when they load and
// which a library opened through the registry keys fills through its export
// DllGetClassObject; then in the registry store's keys
//   HKEY_CLASSES_ROOT\CLSID\{…}   InprocServer32 = bare library name, ProgID = the ProgID
//   HKEY_CLASSES_ROOT\<ProgID>    CLSID = {…}
// The library is opened from the program folder as <name>.so (RTLD_NOW | RTLD_LOCAL)
// and stays loaded.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ControlKit/VxControl.h"

class CVxClassFactory {
 public:
  virtual ~CVxClassFactory() = default;
  virtual CVxControl* CreateInstance(QWidget* parent) = 0;
};

// A factory of one control class.
template <class T>
class CVxClassFactoryOf final : public CVxClassFactory {
 public:
  CVxControl* CreateInstance(QWidget* parent) override { return new T(parent); }
};

// The export of a control library: S_OK and the factory of the class (owned by the
// library), else CLASS_E_CLASSNOTAVAILABLE and null.
extern "C" HRESULT DllGetClassObject(const char* clsid, CVxClassFactory** ppFactory);
using PFN_DllGetClassObject = HRESULT (*)(const char*, CVxClassFactory**);

class CControlRegistry {
 public:
  static CControlRegistry& Instance();

  // Enters a class in the process table; the factory outlives the table (a static of
  // the library, which stays loaded).
  void Register(const std::string& clsid, const std::string& progId, CVxClassFactory* factory);
  void Unregister(const std::string& clsid);

  // A new control as a child of `parent`, its object name the control id. Null, with
  // one level-400 watch line, when the class is unknown, its library is refused or
  // missing, or the library does not give the class.
  CVxControl* CreateControl(const std::string& clsidOrProgId, QWidget* parent, int nID);

  // The keys of a class served by `library` (a bare name).
  static bool WriteKeys(const std::string& clsid, const std::string& progId, const std::string& library);
  static bool RemoveKeys(const std::string& clsid, const std::string& progId);

  // "{0DF75593-…}" in upper case with braces; empty when `text` is no class id.
  static std::string NormalizeClsid(const std::string& text);
  // A library name from the keys is used only when it is a bare name.
  static bool IsBareLibraryName(const std::string& name);

  // Test hook: the process table's entries go; opened libraries stay open.
  void ClearForTest();

 private:
  struct Entry {
    std::string progId;
    CVxClassFactory* factory = nullptr;
  };
  CVxClassFactory* Find(const std::string& clsid);
  CVxClassFactory* LoadFromKeys(const std::string& clsid);

  std::mutex m_lock;
  std::unordered_map<std::string, Entry> m_classes;  // by normalised class id
  std::unordered_map<std::string, void*> m_libraries;  // by bare name
};

// Enters a class when the library that holds it loads.
template <class T>
struct CVxAutoRegister {
  CVxAutoRegister(const char* clsid, const char* progId) {
    static CVxClassFactoryOf<T> factory;
    CControlRegistry::Instance().Register(clsid, progId, &factory);
  }
};

// Self-registration of the display-control libraries: the keys of their classes,
// property pages and type library in the registry store, and the module table behind
// each library's exports DllGetClassObject, DllRegisterServer and DllUnregisterServer
// (run by VxRegSvr).
//
//   HKEY_CLASSES_ROOT\CLSID\{…}              @ = type name, InprocServer32 = library,
//                                            ProgID (the control registry reads these)
//   HKEY_CLASSES_ROOT\CLSID\{…}\InprocServer32  @ = library, ThreadingModel = Apartment
//   …\ProgID, …\Control, …\Insertable, …\MiscStatus (@ = 0) and …\MiscStatus\1
//   (@ = status), …\TypeLib (@ = LIBID), …\Version (@ = major.minor),
//   …\ToolboxBitmap32 (@ = "<library>.so, <bitmap>")
//   HKEY_CLASSES_ROOT\<ProgID>               @ = type name, CLSID = {…};  …\CLSID, …\Insertable
//   HKEY_CLASSES_ROOT\TypeLib\{LIBID}\<major>.<minor>   @ = help string, Library
// "@" names a key's default value. A library is named bare (no folder, no ".so").
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "ControlKit/ControlRegistry.h"

inline constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

class CVxPropertyPage;

struct tagTypeLibInfo {
  std::string libid;
  int major = 1;
  int minor = 0;
  std::string helpString;
};

struct tagControlClassInfo {
  std::string clsid;
  std::string progId;
  std::string typeName;
  int toolboxBitmap = 0;
  bool insertable = false;
  uint32_t miscStatus = 0;
  // When set: CLSID\{…}\VersionIndependentProgID and Programmable, and
  // HKEY_CLASSES_ROOT\<it> with CLSID and CurVer (@ = progId).
  std::string versionIndependentProgId = {};
};

namespace ctlreg {

// Each returns false when a write fails or an identifier or the library name is
// unsound; what was written before stays.
bool RegisterControlClass(const std::string& library, const tagControlClassInfo& info, const tagTypeLibInfo& lib);
bool UnregisterControlClass(const std::string& clsid, const std::string& progId);
bool RegisterPageClass(const std::string& library, const std::string& clsid, const std::string& typeName);
bool UnregisterPageClass(const std::string& clsid);
// A page that registers its ProgIDs as a control does (no Control, MiscStatus or
// TypeLib keys).
bool RegisterPageProgIds(const std::string& clsid, const std::string& progId, const std::string& viProgId,
                         const std::string& typeName);
bool UnregisterProgId(const std::string& progId);
bool RegisterTypeLib(const std::string& library, const tagTypeLibInfo& lib);
bool UnregisterTypeLib(const tagTypeLibInfo& lib);

}  // namespace ctlreg

// The classes one control library serves, in registration order.
class CVxControlModule {
 public:
  struct Control {
    tagControlClassInfo info;
    CVxClassFactory* factory = nullptr;
  };
  struct Page {
    std::string clsid;
    std::string progId;  // held by the page's factory, never registered
    std::string typeName;
    std::function<CVxPropertyPage*()> create;
    // Pages whose ProgIDs are registered, with their version-independent one.
    bool registerProgIds = false;
    std::string versionIndependentProgId = {};
  };

  CVxControlModule(std::string library, tagTypeLibInfo typeLib, std::vector<Control> controls,
                   std::vector<Page> pages);

  const std::string& Library() const { return m_library; }
  const tagTypeLibInfo& TypeLib() const { return m_typeLib; }

  // The type library, then every control, then every page; the first failure answers
  // SELFREG_E_TYPELIB or SELFREG_E_CLASS.
  HRESULT RegisterServer() const;
  HRESULT UnregisterServer() const;
  HRESULT GetClassObject(const char* clsid, CVxClassFactory** ppFactory) const;
  // A new page of the class, or null.
  CVxPropertyPage* CreatePage(const std::string& clsid) const;

 private:
  std::string m_library;
  tagTypeLibInfo m_typeLib;
  std::vector<Control> m_controls;
  std::vector<Page> m_pages;
};

// The three exports of a library, forwarding to its module table.
#define VX_CONTROL_MODULE_EXPORTS(module)                                                                  \
  extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const char* clsid,        \
                                                                              CVxClassFactory** pp) {   \
    return (module).GetClassObject(clsid, pp);                                                           \
  }                                                                                                      \
  extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {                        \
    return (module).RegisterServer();                                                                    \
  }                                                                                                      \
  extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {                      \
    return (module).UnregisterServer();                                                                  \
  }

using PFN_DllRegisterServer = HRESULT (*)();

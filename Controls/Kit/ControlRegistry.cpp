#include "ControlKit/ControlRegistry.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>

#include "VxAPI.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Registry.h"

namespace {

constexpr const char* kModule = "ControlKit";
const std::string kClassesRoot = "HKEY_CLASSES_ROOT\\";

void WatchError(const std::string& text) {
  InitWatch(kModule, WATCH_ERROR);
  Watch("%s\n", text.c_str());
}

std::string ClsidKey(const std::string& clsid) { return kClassesRoot + "CLSID\\" + clsid; }

}  // namespace

CControlRegistry& CControlRegistry::Instance() {
  static CControlRegistry registry;
  return registry;
}

std::string CControlRegistry::NormalizeClsid(const std::string& text) {
  std::string s = text;
  if (s.size() == 36) s = "{" + s + "}";
  if (s.size() != 38 || s.front() != '{' || s.back() != '}') return {};
  for (size_t i = 1; i < 37; ++i) {
    char c = s[i];
    bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return {};
    s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return s;
}

bool CControlRegistry::IsBareLibraryName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

void CControlRegistry::Register(const std::string& clsid, const std::string& progId, CVxClassFactory* factory) {
  std::string id = NormalizeClsid(clsid);
  if (id.empty() || !factory) return;
  std::lock_guard<std::mutex> g(m_lock);
  m_classes[id] = Entry{progId, factory};
}

void CControlRegistry::Unregister(const std::string& clsid) {
  std::lock_guard<std::mutex> g(m_lock);
  m_classes.erase(NormalizeClsid(clsid));
}

void CControlRegistry::ClearForTest() {
  std::lock_guard<std::mutex> g(m_lock);
  m_classes.clear();
}

CVxClassFactory* CControlRegistry::Find(const std::string& clsid) {
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_classes.find(clsid);
  return it == m_classes.end() ? nullptr : it->second.factory;
}

CVxClassFactory* CControlRegistry::LoadFromKeys(const std::string& clsid) {
  std::optional<std::string> library = vxp::reg::ReadString(ClsidKey(clsid), "InprocServer32");
  if (!library) {
    WatchError("CreateControl: class " + clsid + " is not registered");
    return nullptr;
  }
  if (!IsBareLibraryName(*library)) {
    WatchError("CreateControl: library name of " + clsid + " refused: " + *library);
    return nullptr;
  }
  void* handle = nullptr;
  {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_libraries.find(*library);
    if (it != m_libraries.end()) handle = it->second;
  }
  if (!handle) {
    std::string path = vxp::ProgramFolder() + *library + ".so";
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      WatchError("CreateControl: cannot open " + path + ": " + (why ? why : ""));
      return nullptr;
    }
    // Kept open: its controls and factories live as long as the process.
    std::lock_guard<std::mutex> g(m_lock);
    m_libraries.emplace(*library, handle);
  }
  auto getClass = reinterpret_cast<PFN_DllGetClassObject>(dlsym(handle, "DllGetClassObject"));
  CVxClassFactory* factory = nullptr;
  if (!getClass || getClass(clsid.c_str(), &factory) != S_OK || !factory) {
    WatchError("CreateControl: " + *library + " does not give class " + clsid);
    return nullptr;
  }
  std::optional<std::string> progId = vxp::reg::ReadString(ClsidKey(clsid), "ProgID");
  Register(clsid, progId.value_or(""), factory);
  return factory;
}

CVxControl* CControlRegistry::CreateControl(const std::string& clsidOrProgId, QWidget* parent, int nID) {
  std::string clsid = NormalizeClsid(clsidOrProgId);
  if (clsid.empty()) {
    {
      std::lock_guard<std::mutex> g(m_lock);
      for (const auto& [id, entry] : m_classes)
        if (!entry.progId.empty() && entry.progId == clsidOrProgId) {
          clsid = id;
          break;
        }
    }
    if (clsid.empty() && !clsidOrProgId.empty() && clsidOrProgId.find('\\') == std::string::npos)
      clsid = NormalizeClsid(vxp::reg::ReadString(kClassesRoot + clsidOrProgId, "CLSID").value_or(""));
    if (clsid.empty()) {
      WatchError("CreateControl: unknown class " + clsidOrProgId);
      return nullptr;
    }
  }
  CVxClassFactory* factory = Find(clsid);
  if (!factory) factory = LoadFromKeys(clsid);
  if (!factory) return nullptr;
  CVxControl* control = factory->CreateInstance(parent);
  if (!control) {
    WatchError("CreateControl: class " + clsid + " made no control");
    return nullptr;
  }
  control->setObjectName(QString::number(nID));
  return control;
}

bool CControlRegistry::WriteKeys(const std::string& clsid, const std::string& progId, const std::string& library) {
  std::string id = NormalizeClsid(clsid);
  if (id.empty() || !IsBareLibraryName(library)) return false;
  bool ok = vxp::reg::WriteString(ClsidKey(id), "InprocServer32", library);
  if (!progId.empty()) {
    ok = vxp::reg::WriteString(ClsidKey(id), "ProgID", progId) && ok;
    ok = vxp::reg::WriteString(kClassesRoot + progId, "CLSID", id) && ok;
  }
  return ok;
}

bool CControlRegistry::RemoveKeys(const std::string& clsid, const std::string& progId) {
  std::string id = NormalizeClsid(clsid);
  if (id.empty()) return false;
  vxp::reg::DeleteValue(ClsidKey(id), "InprocServer32");
  vxp::reg::DeleteValue(ClsidKey(id), "ProgID");
  if (!progId.empty()) vxp::reg::DeleteValue(kClassesRoot + progId, "CLSID");
  return true;
}

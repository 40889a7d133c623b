#include "ControlKit/Registration.h"

#include <strings.h>

#include "VxPlatform/Profile.h"
#include "VxPlatform/Registry.h"

namespace {

const std::string kRoot = "HKEY_CLASSES_ROOT\\";
constexpr const char* kDefault = "@";

std::string ClsidKey(const std::string& id) { return kRoot + "CLSID\\" + id; }

// Writes every value of the list, stopping at the first failure.
bool WriteAll(std::initializer_list<std::tuple<std::string, std::string, std::string>> values) {
  for (const auto& [key, name, value] : values)
    if (!vxp::reg::WriteString(key, name, value)) return false;
  return true;
}

bool IsProgId(const std::string& progId) {
  return !progId.empty() && progId.find('\\') == std::string::npos && progId.find(']') == std::string::npos &&
         progId.find('[') == std::string::npos;
}

// Removes a key and every key below it.
void RemoveTree(const std::string& key) {
  const std::string store = vxp::reg::StorePath();
  const std::string below = key + "\\";
  for (const std::string& s : vxp::ini::Sections(store))
    if (strncasecmp(s.c_str(), key.c_str(), key.size()) == 0 &&
        (s.size() == key.size() || strncasecmp(s.c_str(), below.c_str(), below.size()) == 0))
      vxp::ini::DeleteSection(store, s);
}

bool WriteServerKeys(const std::string& id, const std::string& library, const std::string& typeName) {
  return WriteAll({{ClsidKey(id), kDefault, typeName},
                   {ClsidKey(id), "InprocServer32", library},
                   {ClsidKey(id) + "\\InprocServer32", kDefault, library},
                   {ClsidKey(id) + "\\InprocServer32", "ThreadingModel", "Apartment"}});
}

bool WriteViProgId(const std::string& id, const std::string& progId, const std::string& vi,
                   const std::string& typeName) {
  if (!IsProgId(vi)) return false;
  return WriteAll({{ClsidKey(id) + "\\VersionIndependentProgID", kDefault, vi},
                   {ClsidKey(id) + "\\Programmable", kDefault, ""},
                   {kRoot + vi, kDefault, typeName},
                   {kRoot + vi + "\\CLSID", kDefault, id},
                   {kRoot + vi + "\\CurVer", kDefault, progId}});
}

}  // namespace

namespace ctlreg {

bool RegisterControlClass(const std::string& library, const tagControlClassInfo& info, const tagTypeLibInfo& lib) {
  const std::string id = CControlRegistry::NormalizeClsid(info.clsid);
  const std::string libid = CControlRegistry::NormalizeClsid(lib.libid);
  if (id.empty() || libid.empty() || !IsProgId(info.progId) || !CControlRegistry::IsBareLibraryName(library))
    return false;
  const std::string key = ClsidKey(id);
  const std::string version = std::to_string(lib.major) + "." + std::to_string(lib.minor);
  if (!WriteServerKeys(id, library, info.typeName)) return false;
  if (!WriteAll({{key, "ProgID", info.progId},
                 {key + "\\ProgID", kDefault, info.progId},
                 {key + "\\Control", kDefault, ""},
                 {key + "\\MiscStatus", kDefault, "0"},
                 {key + "\\MiscStatus\\1", kDefault, std::to_string(info.miscStatus)},
                 {key + "\\TypeLib", kDefault, libid},
                 {key + "\\Version", kDefault, version},
                 {key + "\\ToolboxBitmap32", kDefault, library + ".so, " + std::to_string(info.toolboxBitmap)},
                 {kRoot + info.progId, kDefault, info.typeName},
                 {kRoot + info.progId, "CLSID", id},
                 {kRoot + info.progId + "\\CLSID", kDefault, id}}))
    return false;
  if (!info.versionIndependentProgId.empty() &&
      !WriteViProgId(id, info.progId, info.versionIndependentProgId, info.typeName))
    return false;
  if (info.insertable && !WriteAll({{key + "\\Insertable", kDefault, ""}, {kRoot + info.progId + "\\Insertable", kDefault, ""}}))
    return false;
  return true;
}

bool UnregisterControlClass(const std::string& clsid, const std::string& progId) {
  const std::string id = CControlRegistry::NormalizeClsid(clsid);
  if (id.empty() || !IsProgId(progId)) return false;
  RemoveTree(ClsidKey(id));
  RemoveTree(kRoot + progId);
  return !vxp::reg::KeyExists(ClsidKey(id)) && !vxp::reg::KeyExists(kRoot + progId);
}

bool RegisterPageClass(const std::string& library, const std::string& clsid, const std::string& typeName) {
  const std::string id = CControlRegistry::NormalizeClsid(clsid);
  if (id.empty() || !CControlRegistry::IsBareLibraryName(library)) return false;
  return WriteServerKeys(id, library, typeName);
}

bool RegisterPageProgIds(const std::string& clsid, const std::string& progId, const std::string& viProgId,
                         const std::string& typeName) {
  const std::string id = CControlRegistry::NormalizeClsid(clsid);
  if (id.empty() || !IsProgId(progId)) return false;
  if (!WriteAll({{ClsidKey(id), "ProgID", progId},
                 {ClsidKey(id) + "\\ProgID", kDefault, progId},
                 {kRoot + progId, kDefault, typeName},
                 {kRoot + progId, "CLSID", id},
                 {kRoot + progId + "\\CLSID", kDefault, id}}))
    return false;
  return viProgId.empty() || WriteViProgId(id, progId, viProgId, typeName);
}

bool UnregisterProgId(const std::string& progId) {
  if (!IsProgId(progId)) return false;
  RemoveTree(kRoot + progId);
  return !vxp::reg::KeyExists(kRoot + progId);
}

bool UnregisterPageClass(const std::string& clsid) {
  const std::string id = CControlRegistry::NormalizeClsid(clsid);
  if (id.empty()) return false;
  RemoveTree(ClsidKey(id));
  return !vxp::reg::KeyExists(ClsidKey(id));
}

namespace {
std::string TypeLibKey(const std::string& libid) { return kRoot + "TypeLib\\" + libid; }
}  // namespace

bool RegisterTypeLib(const std::string& library, const tagTypeLibInfo& lib) {
  const std::string libid = CControlRegistry::NormalizeClsid(lib.libid);
  if (libid.empty() || !CControlRegistry::IsBareLibraryName(library)) return false;
  const std::string key = TypeLibKey(libid) + "\\" + std::to_string(lib.major) + "." + std::to_string(lib.minor);
  return WriteAll({{key, kDefault, lib.helpString}, {key, "Library", library}});
}

bool UnregisterTypeLib(const tagTypeLibInfo& lib) {
  const std::string libid = CControlRegistry::NormalizeClsid(lib.libid);
  if (libid.empty()) return false;
  const std::string key = TypeLibKey(libid) + "\\" + std::to_string(lib.major) + "." + std::to_string(lib.minor);
  RemoveTree(key);
  // The library's key goes with its last version.
  bool others = false;
  for (const std::string& s : vxp::ini::Sections(vxp::reg::StorePath()))
    others = others || strncasecmp(s.c_str(), (TypeLibKey(libid) + "\\").c_str(), TypeLibKey(libid).size() + 1) == 0;
  if (!others) RemoveTree(TypeLibKey(libid));
  return !vxp::reg::KeyExists(key);
}

}  // namespace ctlreg

CVxControlModule::CVxControlModule(std::string library, tagTypeLibInfo typeLib, std::vector<Control> controls,
                                   std::vector<Page> pages)
    : m_library(std::move(library)),
      m_typeLib(std::move(typeLib)),
      m_controls(std::move(controls)),
      m_pages(std::move(pages)) {}

HRESULT CVxControlModule::RegisterServer() const {
  if (!ctlreg::RegisterTypeLib(m_library, m_typeLib)) return SELFREG_E_TYPELIB;
  for (const Control& c : m_controls)
    if (!ctlreg::RegisterControlClass(m_library, c.info, m_typeLib)) return SELFREG_E_CLASS;
  for (const Page& p : m_pages) {
    if (!ctlreg::RegisterPageClass(m_library, p.clsid, p.typeName)) return SELFREG_E_CLASS;
    if (p.registerProgIds && !ctlreg::RegisterPageProgIds(p.clsid, p.progId, p.versionIndependentProgId, p.typeName))
      return SELFREG_E_CLASS;
  }
  return S_OK;
}

HRESULT CVxControlModule::UnregisterServer() const {
  if (!ctlreg::UnregisterTypeLib(m_typeLib)) return SELFREG_E_TYPELIB;
  for (const Control& c : m_controls)
    if (!ctlreg::UnregisterControlClass(c.info.clsid, c.info.progId) ||
        (!c.info.versionIndependentProgId.empty() && !ctlreg::UnregisterProgId(c.info.versionIndependentProgId)))
      return SELFREG_E_CLASS;
  for (const Page& p : m_pages) {
    if (!ctlreg::UnregisterPageClass(p.clsid)) return SELFREG_E_CLASS;
    if (p.registerProgIds && (!ctlreg::UnregisterProgId(p.progId) ||
                              (!p.versionIndependentProgId.empty() && !ctlreg::UnregisterProgId(p.versionIndependentProgId))))
      return SELFREG_E_CLASS;
  }
  return S_OK;
}

HRESULT CVxControlModule::GetClassObject(const char* clsid, CVxClassFactory** ppFactory) const {
  if (!ppFactory) return CLASS_E_CLASSNOTAVAILABLE;
  *ppFactory = nullptr;
  const std::string id = CControlRegistry::NormalizeClsid(clsid ? clsid : "");
  for (const Control& c : m_controls)
    if (!id.empty() && CControlRegistry::NormalizeClsid(c.info.clsid) == id && c.factory) {
      *ppFactory = c.factory;
      return S_OK;
    }
  return CLASS_E_CLASSNOTAVAILABLE;
}

CVxPropertyPage* CVxControlModule::CreatePage(const std::string& clsid) const {
  const std::string id = CControlRegistry::NormalizeClsid(clsid);
  for (const Page& p : m_pages)
    if (!id.empty() && CControlRegistry::NormalizeClsid(p.clsid) == id && p.create) return p.create();
  return nullptr;
}

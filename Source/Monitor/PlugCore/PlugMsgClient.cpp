#include "PlugCore/PlugMsgClient.h"

#include <cstring>

#include "VxAPI.h"

namespace plugcore {

bool SameValue(const CVxkData& a, const CVxkData& b) {
  if (a.GetType() != b.GetType()) return false;
  switch (a.GetType()) {
    case RD_char:
    case RD_BYTE:
    case RD_short:
    case RD_WORD:
    case RD_int:
    case RD_UINT:
    case RD_long:
    case RD_DWORD:
    case RD_float:
    case RD_double: return a.Get_double() == b.Get_double();
    case RD_string: {
      const char* x = a.Get_string();
      const char* y = b.Get_string();
      return std::strcmp(x ? x : "", y ? y : "") == 0;
    }
    default: return false;
  }
}

// The map grows with the devices it meets; a table sized for every possible device
// up front would cost more than the values of a small installation.
CPlugMsgClient::CPlugMsgClient(std::string module) : m_module(std::move(module)) {}

CPlugMsgClient::~CPlugMsgClient() {
  m_bStopping = true;
  // The engine thread may wait in SendMessage to this thread: StopEngine lets that
  // call complete, and no OnReceive runs after it.
  StopEngine();
  std::lock_guard<std::mutex> g(m_lock);
  m_devices.clear();
  InitWatch(m_module.c_str(), WATCH_ERROR);
  Watch("Release ......\n");
}

BOOL CPlugMsgClient::InitEngine(const char* pszName, const std::vector<UINT>& ids, HWND hWnd, UINT nMsg,
                                int nMaxSize, int nDataSize) {
  m_hTarget = hWnd;
  m_nMsg = nMsg;
  return CVxLMsg::InitEngine(pszName, ids, nullptr, nMsg, nMaxSize, nDataSize) == 1 ? TRUE : FALSE;
}

void CPlugMsgClient::OnReceive(CVxkDataGroup* pGroup, UINT) {
  if (m_bStopping || !pGroup) return;
  std::vector<CVxkData> changed;
  const int current = m_nCurDevice;
  const HWND target = m_hTarget;
  for (int i = 0; i < pGroup->GetSize(); ++i) {
    const CVxkData& item = pGroup->GetAt(i);
    const int device = static_cast<int>(item.GetID() >> 20);
    if (StoreData(device, item) && target && device == current) changed.push_back(item);
  }
  if (changed.empty() || m_bStopping) return;
  // One wait for the whole group; the window takes the values one by one.
  SendMessage(target, m_nMsg, reinterpret_cast<WPARAM>(&changed), kForwardBatch);
}

BOOL CPlugMsgClient::StoreData(int nDevID, const CVxkData& data) {
  std::lock_guard<std::mutex> g(m_lock);
  auto& group = m_devices[nDevID];
  if (!group) {
    group = std::make_unique<CVxkDataGroup>();
    group->Add(data);
    return TRUE;
  }
  int index = group->GetIndex(data.GetID());
  if (index >= 0 && SameValue(group->GetAt(index), data)) return FALSE;
  if (index >= 0) group->SetAt(index, data);
  else group->Add(data);
  return TRUE;
}

void CPlugMsgClient::SetData(CVxkDataGroup group) {
  for (int i = 0; i < group.GetSize(); ++i) {
    const CVxkData& item = group.GetAt(i);
    StoreData(static_cast<int>(item.GetID() >> 20), item);
  }
}

BOOL CPlugMsgClient::GetGroup(CVxkDataGroup& group, int nDevID) {
  if (nDevID == -1) nDevID = m_nCurDevice;
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_devices.find(nDevID);
  if (it == m_devices.end() || !it->second) return FALSE;
  group = *it->second;
  return TRUE;
}

BOOL CPlugMsgClient::GetValue(int nDevID, UINT nDataID, CVxkData& out) {
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_devices.find(nDevID);
  if (it == m_devices.end() || !it->second) return FALSE;
  int index = it->second->GetIndex(nDataID);
  if (index < 0) return FALSE;
  out = it->second->GetAt(index);
  return TRUE;
}

void CPlugMsgClient::RemoveDevice(int nDevID, int nReason) {
  if (nReason != -1) return;
  std::lock_guard<std::mutex> g(m_lock);
  m_devices.erase(nDevID);
}

void RemoveDevice(CPlugMsgClient* client, int nDevID, int nReason, int& shown) {
  if (client) client->RemoveDevice(nDevID, nReason);
  if (nReason == -1 && nDevID == shown) {
    shown = 0;
    if (client) client->m_nCurDevice = -1;
  }
}

}  // namespace plugcore

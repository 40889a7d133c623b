// A device plug-in's client of the monitor's channel: it keeps the latest value of
// every data id per device and hands each new or changed value of the shown device to
// the plug-in's window. The engine thread stores a whole group first, then hands the
// changed copies over in one blocking SendMessage; the window handles each of them as
// its own message (ForEachForwarded), in channel order.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "VxLMsg.h"

namespace plugcore {

// lParam of a forwarded batch: wParam points to a std::vector<CVxkData> valid during
// the call. A single value has its code (below 0x10000) as lParam.
inline constexpr LPARAM kForwardBatch = 0x10000;

// Calls `fn` for every value a forwarded message carries.
template <class Fn>
void ForEachForwarded(WPARAM wParam, LPARAM lParam, Fn&& fn) {
  if (!wParam) return;
  if (lParam == kForwardBatch) {
    for (const CVxkData& item : *reinterpret_cast<const std::vector<CVxkData>*>(wParam)) fn(item);
  } else {
    fn(*reinterpret_cast<const CVxkData*>(wParam));
  }
}

// Same type code and the same value: numbers compared as double, texts byte for byte;
// buffers and empty items are never equal.
bool SameValue(const CVxkData& a, const CVxkData& b);

class CPlugMsgClient : public CVxLMsg {
 public:
  // `module`: the watch module of the plug-in ("Wtx_UPS.dll").
  explicit CPlugMsgClient(std::string module);
  // Stops the engine first, so no group is taken or forwarded while the cache goes.
  ~CPlugMsgClient() override;

  // Keeps the window and message, then opens the channel without a window of its own.
  BOOL InitEngine(const char* pszName, const std::vector<UINT>& ids, HWND hWnd, UINT nMsg, int nMaxSize,
                  int nDataSize);
  void OnReceive(CVxkDataGroup* pGroup, UINT lParam) override;
  // Stores one value in its device's group; TRUE when it is new or changed.
  BOOL StoreData(int nDevID, const CVxkData& data);
  // Stores every item under its own device; forwards nothing.
  void SetData(CVxkDataGroup group);
  // A copy of the device's group (-1: the current device); FALSE, group untouched,
  // when the device has none.
  BOOL GetGroup(CVxkDataGroup& group, int nDevID);
  // One cached item; FALSE, out untouched, when it is not cached.
  BOOL GetValue(int nDevID, UINT nDataID, CVxkData& out);
  // nReason -1: the device's values go; any other reason keeps them.
  void RemoveDevice(int nDevID, int nReason);

  // The device whose changes are forwarded; -1: none. Written by the window's thread.
  std::atomic<int> m_nCurDevice{-1};

 private:
  std::string m_module;
  std::atomic<HWND> m_hTarget{nullptr};
  UINT m_nMsg = 0;
  std::mutex m_lock;
  std::unordered_map<int, std::unique_ptr<CVxkDataGroup>> m_devices;
  std::atomic<bool> m_bStopping{false};
};

// A device change at a window that shows `shown`, with or without a client: when that
// device is removed (-1), nothing is on view any more (`shown` becomes 0, nothing is
// forwarded); another device's removal says nothing about the one on view.
void RemoveDevice(CPlugMsgClient* client, int nDevID, int nReason, int& shown);

}  // namespace plugcore

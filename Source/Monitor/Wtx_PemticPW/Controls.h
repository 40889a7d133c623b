// Thin handles on the display controls of the pages. Each creates its control by class
// id through the control registry and reaches it only by dispatch id; a class that is
// not registered leaves an empty place (the registry writes the one watch line) and
// every call on it does nothing. The last value put is kept for the page's readers.
#pragma once

#include <QRect>
#include <map>
#include <string>
#include <vector>

#include "ControlKit/VxControl.h"
#include "Instruments/Instruments.h"

namespace WtxPemtic {

class CControlHandle {
 public:
  virtual ~CControlHandle() = default;
  // The control as child `nID` of `parent` at `rect`; false when there is none.
  bool Create(QWidget* parent, int nID, const QRect& rect);
  CVxControl* Control() const { return m_pCtl; }
  HRESULT Put(DISPID id, const CVxValue& v);
  HRESULT Call(DISPID id, const std::vector<CVxValue>& args = {});
  bool Get(DISPID id, CVxValue& out) const;
  // The last value put on `id` (Empty when none).
  CVxValue LastPut(DISPID id) const;

 protected:
  virtual const char* ClassId() const = 0;

 private:
  CVxControl* m_pCtl = nullptr;
  std::map<DISPID, CVxValue> m_last;
};

#define WTX_CONTROL(Name, Clsid)                                  \
  class Name : public CControlHandle {                           \
   protected:                                                     \
    const char* ClassId() const override { return Clsid; }        \
                                                                  \
   public:
#define WTX_CONTROL_END };

inline constexpr const char* CLSID_FLIPIMAGE = "{279DBF3D-FA06-4D97-B02F-05F5F2A0B339}";
inline constexpr const char* CLSID_ARROW = "{9A08C901-899F-4E31-BDAE-1BB4D5FCF699}";
inline constexpr const char* CLSID_LEFTTOPPIPE = "{98032F49-3105-4144-BDFA-579F577D8109}";
inline constexpr const char* CLSID_RIGHTTOPPIPE = "{9AE2CA2A-03CD-41D2-A654-640D72A3A549}";
inline constexpr const char* CLSID_VERPIPE = "{05DD1DED-31C1-4F2F-AC3D-6BA13FD1AA1E}";
inline constexpr const char* CLSID_UPSBATTERY = "{7CAA40DD-DFCA-4EBC-A043-C7728B3B0A60}";
inline constexpr const char* CLSID_UPSGENERIC = "{0E55A3BE-F95C-4A49-B816-6D8D8629A2DF}";
inline constexpr const char* CLSID_KEYPANEL = "{258E6F2B-B80A-4630-86A0-F71B97DDA8C6}";

WTX_CONTROL(CFlipImageCtrl, CLSID_FLIPIMAGE)
void SetBitmap(long v) { Put(1, CVxValue::Long(int32_t(v))); }
// The control's own value (what it shows), else the last put.
long GetBitmap() const {
  CVxValue v;
  return Get(1, v) ? long(v.num) : long(LastPut(1).num);
}
void StartAnimate() { Call(2); }
void StopAnimate(long v) { Call(3, {CVxValue::Long(int32_t(v))}); }
WTX_CONTROL_END

WTX_CONTROL(CArrowCtrl, CLSID_ARROW)
long GetArrowHeight() const {
  CVxValue v;
  return Get(1, v) ? long(v.num) : 0;
}
WTX_CONTROL_END

// The pipes: FlowType, StartFlow, StopFlow; the vertical pipe puts FlowType as 1.
template <DISPID FlowTypeId>
class CPipeFlowOf : public CControlHandle {
 public:
  void SetFlowType(long v) { Put(FlowTypeId, CVxValue::Long(int32_t(v))); }
  void StartFlow() { Call(3); }
  void StopFlow() { Call(4); }
  // The control's own value (what it drew), else the last put.
  long GetFlowType() const {
    CVxValue v;
    return Get(FlowTypeId, v) ? long(v.num) : long(LastPut(FlowTypeId).num);
  }
};
class CLeftTopPipeFlow : public CPipeFlowOf<2> {
 protected:
  const char* ClassId() const override { return CLSID_LEFTTOPPIPE; }
};
class CRightTopPipeFlow : public CPipeFlowOf<2> {
 protected:
  const char* ClassId() const override { return CLSID_RIGHTTOPPIPE; }
};
class CVerPipeFlow : public CPipeFlowOf<1> {
 protected:
  const char* ClassId() const override { return CLSID_VERPIPE; }
};

WTX_CONTROL(CUpsBatteryCtrl, CLSID_UPSBATTERY)
void SetSecondText(const std::string& s) { Put(8, CVxValue::Text(s)); }
std::string GetSecondText() const { return LastPut(8).text; }
WTX_CONTROL_END

WTX_CONTROL(CUpsGenericCtrl, CLSID_UPSGENERIC)
void SetSecondText(const std::string& s) { Put(2, CVxValue::Text(s)); }
std::string GetSecondText() const { return LastPut(2).text; }
WTX_CONTROL_END

WTX_CONTROL(CKeyPanel, CLSID_KEYPANEL)
void SetLegendText(const std::string& s) { Put(2, CVxValue::Text(s)); }
WTX_CONTROL_END

WTX_CONTROL(CNumLEDCtrl, CLSID_NUMLED)
void SetProperty2(short v) { Put(2, CVxValue::Short(v)); }
void SetProperty19(long v) { Put(19, CVxValue::Long(int32_t(v))); }
void SetText(const std::string& s) { Put(23, CVxValue::Text(s)); }
std::string GetText() const { return LastPut(23).text; }
WTX_CONTROL_END

}  // namespace WtxPemtic

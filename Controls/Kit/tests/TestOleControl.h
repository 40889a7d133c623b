// A small exchange-based control for the kit's tests and its self-registering modules.
#pragma once

#include "ControlKit/PropertyFrame.h"
#include "ControlKit/Registration.h"
#include "ControlKit/VxOleControl.h"

inline constexpr const char* kOleGaugeClsid = "{3C1E7A40-5B2D-4F8E-9A61-2D7C0B4E8F31}";
inline constexpr const char* kOleGaugeProgId = "KitTest.OleGauge.1";
inline constexpr const char* kOleGaugePageClsid = "{3C1E7A40-5B2D-4F8E-9A61-2D7C0B4E8F32}";
inline constexpr const char* kOleLibid = "{3C1E7A40-5B2D-4F8E-9A61-2D7C0B4E8F30}";

// Stored: Level (long, default 7), Step (short, default 2), Tint (colour, default 0x123456).
class COleGauge : public CVxOleControl {
 public:
  using CVxOleControl::CVxOleControl;

  void DoPropExchange(CVxPropExchange& px) override {
    px.PX_Long("Level", m_level, 7);
    px.PX_Short("Step", m_step, 2);
    px.PX_Color("Tint", m_tint, 0x123456);
  }
  std::vector<CVxPropertyPage*> CreatePropertyPages() const override {
    auto* page = new CVxPropertyPage("General", 250, 62);
    page->AddStatic(100, "Gauge", 7, 25, 229, 16);
    return {page};
  }
  QString GetUserTypeName() const override { return "OleGauge Control"; }

  // Level is a bound property: the host may veto it.
  HRESULT SetLevel(int32_t v) {
    if (!BoundPropertyRequestEdit(1)) return S_FALSE;
    m_level = v;
    SetModifiedFlag();
    BoundPropertyChanged(1);
    return S_OK;
  }
  void Fire(DISPID id) { FireEvent(id); }

  int32_t m_level = 7;
  short m_step = 2;
  COLORREF m_tint = 0x123456;
};

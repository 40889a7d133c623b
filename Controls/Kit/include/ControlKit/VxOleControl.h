// The base of the display controls whose stored form is a property exchange: version
// 0x00010000, the extent in HIMETRIC, a stock-property mask, then the properties in
// the order of the class's DoPropExchange. The same exchange gives the defaults
// (OnResetState). Also the host's side of such a control: the modified flag, frozen
// events, the property-change veto and notice, the verbs and the static drawing.
#pragma once

#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ControlKit/PropertyBag.h"
#include "ControlKit/VxControl.h"
#include "ControlKit/VxFont.h"

inline constexpr DISPID DISPID_READYSTATE = -525;
inline constexpr int READYSTATE_LOADING = 1;

inline constexpr int OLEIVERB_PROPERTIES = -7;
inline constexpr int OLEIVERB_EDIT = -5;  // the framework's edit verb: activate in place

class CVxPropertyPage;
class QPainter;

// One exchange pass over a control's properties: loading from a stream, saving into
// one, or resetting every property to its default. A load that runs out of bytes fails
// the pass; the control then takes back the values it had (see CVxOleControl).
class CVxPropExchange {
 public:
  enum Mode { Load, Save, Reset };
  explicit CVxPropExchange(CArchive& ar) : m_ar(&ar), m_mode(ar.IsLoading() ? Load : Save) {}
  CVxPropExchange() : m_ar(nullptr), m_mode(Reset) {}
  // By stored name: a name the bag lacks, or a value that does not convert, gives the
  // default.
  CVxPropExchange(CVxPropertyBag& bag, bool loading) : m_ar(nullptr), m_bag(&bag), m_mode(loading ? Load : Save) {}

  Mode GetMode() const { return m_mode; }
  bool IsLoading() const { return m_mode != Save; }
  bool Failed() const { return m_ar && m_ar->IsFailed(); }

  // `name` is the stored name (a property bag would use it; the stream holds values
  // only, 32-bit little-endian for Long and Color, 16-bit for Short).
  bool PX_Long(const char* name, int32_t& value, int32_t def);
  bool PX_Short(const char* name, short& value, short def);
  bool PX_Color(const char* name, COLORREF& value, COLORREF def);
  // A counted text: one length byte below 255, else 0xFF and 16 bits below 65535,
  // else 0xFF, 0xFFFF and 32 bits; then the bytes as they are.
  bool PX_String(const char* name, std::string& value, const std::string& def);
  // 0xFF for no stored font (the default then), else 0x00, the font object's class id
  // and its record.
  bool PX_Font(const char* name, tagVxFont& value, const tagVxFont& def);

  CArchive* Archive() { return m_ar; }

 private:
  template <class T>
  bool Exchange(const char* name, T& value, T def);

  CArchive* m_ar;
  CVxPropertyBag* m_bag = nullptr;
  Mode m_mode;
};

// Control flags a container asks for.
enum VxControlFlags : uint32_t {
  fastBeginPaint = 0x1,
  clipPaintDC = 0x2,
  pointerInactive = 0x4,
  noFlickerActivate = 0x8,
};

class CVxOleControl : public CVxControl {
  Q_OBJECT

 public:
  static constexpr uint32_t kStreamVersion = 0x00010000;

  explicit CVxOleControl(QWidget* parent = nullptr);
  ~CVxOleControl() override;

  // The class's properties in stored order; the base exchanges nothing.
  virtual void DoPropExchange(CVxPropExchange& px);
  // Every exchanged property back to its default.
  virtual void OnResetState();

  // Stream: version, extent (HIMETRIC cx, cy), stock mask 0, the exchange. A short
  // stream, another version's major or a stock mask this class does not store is
  // refused and every value (extent included) stays as it was.
  bool SaveStream(CArchive& ar) const override;
  bool LoadStream(CArchive& ar) override;
  // The form a container keeps in a dialog's initialisation data: its licence-key
  // length (u32) and key bytes, then the stream. A key longer than the data is refused.
  bool LoadFromDialogData(const BYTE* data, size_t size);
  std::vector<BYTE> SaveToDialogData() const;
  // Name-based persistence through the same exchange.
  void LoadPropertyBag(CVxPropertyBag& bag);
  void SavePropertyBag(CVxPropertyBag& bag) const;

  // HIMETRIC (0.01 mm) and device pixels at `dpi` (the screen's when 0), to the
  // nearest pixel or unit, computed in 64 bits.
  static int HimetricToPixel(int64_t himetric, int dpi = 0);
  static int PixelToHimetric(int64_t pixels, int dpi = 0);
  static int ScreenDpi();
  // The stored extent; it follows the widget's size.
  QSize GetExtent() const;

  void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
  bool IsModified() const { return m_bModified; }
  // The whole control is to be repainted (with its background).
  void InvalidateControl() { update(); }

  // Static drawing: the control's picture within `bounds` of another surface (a
  // container that shows it inactive, or prints it). The base paints nothing.
  void DrawStatic(QPainter& painter, const QRect& bounds) { OnDraw(painter, bounds); }
  virtual uint32_t GetControlFlags() const { return clipPaintDC; }

  // The framework's two verbs: OLEIVERB_EDIT activates the control (focus),
  // OLEIVERB_PROPERTIES shows the property frame of its pages. Others: false.
  bool DoVerb(int verb);
  // The modal frame of the class's pages; its answer (QDialog::Accepted or Rejected).
  int ShowPropertyPage();
  // The class's property pages, new each time, in tab order (caller owns them).
  virtual std::vector<CVxPropertyPage*> CreatePropertyPages() const { return {}; }
  // The type name the frame's caption shows.
  virtual QString GetUserTypeName() const { return QString(); }

  // The host's locale; 1033 until it gives one.
  uint32_t AmbientLocaleID() const { return m_ambientLocale.value_or(1033u); }
  void SetAmbientLocaleID(std::optional<uint32_t> lcid) { m_ambientLocale = lcid; }

  int32_t GetReadyState() const { return m_lReadyState; }

 protected:
  virtual void OnDraw(QPainter& painter, const QRect& bounds);
  // Events go through here so that a frozen control fires none.
  void FireEvent(DISPID dispid);
  void FireReadyStateChange(int state);
  void InternalSetReadyState(int32_t state) { m_lReadyState = state; }

  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool m_bModified = false;
  int32_t m_lReadyState = 0;
  QSize m_extent;  // HIMETRIC, as loaded
  std::optional<uint32_t> m_ambientLocale;
};

// The one dispatch base of the display controls. A control is a QWidget whose
// properties and methods are reached by dispatch id through a table per class, as the
// pages that host the controls drive them: get, put and invoke answer the suite's
// result codes and change nothing when they refuse. Colours stay COLORREF here.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "VxGUI/Color.h"
#include "VxPlatform/Archive.h"

using HRESULT = int32_t;
using DISPID = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
inline constexpr HRESULT CTL_E_SETNOTSUPPORTED = static_cast<HRESULT>(0x800A017Fu);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);

inline constexpr DISPID DISPID_BACKCOLOR = -501;
inline constexpr DISPID DISPID_CAPTION = -518;
inline constexpr DISPID DISPID_CLICK = -600;
inline constexpr DISPID DISPID_DBLCLICK = -601;
inline constexpr DISPID DISPID_READYSTATECHANGE = -609;

// The value kinds of the dispatch interfaces. Range is the one record kind: a pair of
// 32-bit bounds that a method hands back through its out argument.
enum class VxKind : uint8_t { Empty, Short, Long, Double, Text, Color, Range };

struct tagRange {
  int32_t lMin = 0;
  int32_t lMax = 0;
  bool operator==(const tagRange&) const = default;
};

// One dispatch value. Short, Long and Color keep their number in `num`, Range its
// bounds in `range`.
struct CVxValue {
  VxKind kind = VxKind::Empty;
  int64_t num = 0;
  double dbl = 0.0;
  std::string text;
  tagRange range;

  static CVxValue Short(short v) { return {VxKind::Short, v, 0.0, {}, {}}; }
  static CVxValue Long(int32_t v) { return {VxKind::Long, v, 0.0, {}, {}}; }
  static CVxValue Color(COLORREF v) { return {VxKind::Color, int64_t(v), 0.0, {}, {}}; }
  static CVxValue Double(double v) { return {VxKind::Double, 0, v, {}, {}}; }
  static CVxValue Text(std::string v) { return {VxKind::Text, 0, 0.0, std::move(v), {}}; }
  static CVxValue Range(tagRange v) { return {VxKind::Range, 0, 0.0, {}, v}; }

  // The value as `kind`, when it converts without loss of meaning: numbers among the
  // numeric kinds (a whole kind only within its range), text only to text, a range
  // only to a range.
  std::optional<CVxValue> As(VxKind kind) const;
  bool operator==(const CVxValue&) const = default;
  // "short 3", "double 0.5", "text A", "range -7..7" ...: for logs and test records.
  std::string Describe() const;
};

class CVxControl;

// One row of a class's dispatch table. A property has a getter, a setter or both; a
// method has `invoke` and the kinds of its arguments, or `invokeOut` when its one
// argument is an out value.
struct tagDispEntry {
  DISPID dispid = 0;
  const char* name = "";
  VxKind kind = VxKind::Empty;
  std::function<CVxValue(const CVxControl&)> get;
  std::function<HRESULT(CVxControl&, const CVxValue&)> put;
  std::function<HRESULT(CVxControl&, const std::vector<CVxValue>&)> invoke;
  std::vector<VxKind> params;
  std::function<HRESULT(CVxControl&, CVxValue&)> invokeOut;
};

// A class's table, chained to its base class's table.
class CVxDispMap {
 public:
  CVxDispMap(const CVxDispMap* base, std::vector<tagDispEntry> entries);
  // The class's own row first, then the base's.
  const tagDispEntry* Find(DISPID dispid) const;
  const tagDispEntry* Find(const std::string& name) const;

 private:
  const CVxDispMap* m_base;
  std::vector<tagDispEntry> m_entries;
};

// Typed rows: `T` is the control class, members of it give the value.
template <class T, class V>
tagDispEntry DispProperty(DISPID id, const char* name, VxKind kind, V (T::*get)() const,
                          HRESULT (T::*put)(V) = nullptr);
template <class T, class... A>
tagDispEntry DispMethod(DISPID id, const char* name, HRESULT (T::*method)(A...));
// A method that fills one out record (`kind` names it) and takes nothing else.
template <class T, class R>
tagDispEntry DispOutMethod(DISPID id, const char* name, VxKind kind, HRESULT (T::*method)(R*) const);

// A put or an invoke as the control saw it (test hook).
struct tagDispCall {
  enum What { Put, Invoke } what = Put;
  DISPID dispid = 0;
  std::vector<CVxValue> args;
  HRESULT result = S_OK;
  // "put 30 short 2", "invoke 118 short 0 double 1.5".
  std::string Describe() const;
};

class CVxControl : public QWidget {
  Q_OBJECT

 public:
  explicit CVxControl(QWidget* parent = nullptr);
  ~CVxControl() override;

  // By dispatch id. Unknown id: DISP_E_MEMBERNOTFOUND; a value that does not convert
  // to the row's kind: DISP_E_TYPEMISMATCH; a put on a read-only row:
  // CTL_E_SETNOTSUPPORTED; a get of a write-only row: DISP_E_MEMBERNOTFOUND. A row may
  // answer S_FALSE for a value outside its range. Nothing changes unless S_OK.
  // A method with an out value takes no `args` and fills `result` (when given)
  // whenever it succeeds, S_FALSE included; on a failure `result` is left as it was.
  HRESULT GetProperty(DISPID dispid, CVxValue& out) const;
  HRESULT PutProperty(DISPID dispid, const CVxValue& value);
  HRESULT Invoke(DISPID dispid, const std::vector<CVxValue>& args, CVxValue* result = nullptr);

  virtual const CVxDispMap& GetDispMap() const;

  // Stock properties.
  COLORREF GetBackColor() const;
  HRESULT SetBackColor(COLORREF color);
  std::string GetCaption() const { return m_caption; }
  HRESULT SetCaption(std::string caption);

  // The host's back colour; until the host gives one, the parent's palette Window
  // colour (the control's own without a parent).
  COLORREF AmbientBackColor() const;
  void SetAmbientBackColor(std::optional<COLORREF> color);

  // Stored property stream. The base form holds the stock properties: BackColor (u32,
  // 0xFFFFFFFF = the ambient colour) and Caption (u32 byte length, UTF-8). A stream
  // that is short or unsound is refused (false) and every value is kept.
  virtual bool SaveStream(CArchive& ar) const;
  virtual bool LoadStream(CArchive& ar);

  // Every put and invoke of every control, in order, while a hook is set (tests).
  using CallHook = std::function<void(const CVxControl&, const tagDispCall&)>;
  static void SetCallHook(CallHook hook);

  static const CVxDispMap& StockMap();

  // While frozen (nested), the control fires no event and asks no veto.
  void FreezeEvents(bool freeze);
  bool AreEventsFrozen() const { return m_nFreeze > 0; }

  // Bound properties: the host may veto an edit before it happens, and hears of it
  // after (`changed`).
  using RequestEditHook = std::function<bool(DISPID)>;
  void SetRequestEditHook(RequestEditHook hook) { m_requestEdit = std::move(hook); }

  // The control's handle among the live controls of the process: never an address,
  // never reused, so a handle outlives its control harmlessly.
  int32_t Handle() const { return m_handle; }
  // The live control of that handle, or null.
  static CVxControl* FromHandle(int32_t handle);

 signals:
  void changed(int dispid);
  // Every event with its dispatch id, and the stock events by name.
  void EventFired(int dispid);
  void Click();
  void DblClick();
  void ReadyStateChange(int state);

 protected:
  bool BoundPropertyRequestEdit(DISPID dispid) const { return !m_requestEdit || m_requestEdit(dispid); }
  void BoundPropertyChanged(DISPID dispid) { emit changed(dispid); }
  void FireEvent(DISPID dispid);
  void FireReadyStateChange(int state);
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

  // The two steps of LoadStream, so that a derived form reads all of its stream before
  // it applies any of it.
  struct StockProps {
    std::optional<COLORREF> backColor;
    std::string caption;
  };
  static bool ReadStock(CArchive& ar, StockProps& props);
  void ApplyStock(StockProps props);

  // Reads a stock-form text (u32 length, bytes) bounded by what is left.
  static bool ReadText(CArchive& ar, std::string& text);
  static void WriteText(CArchive& ar, const std::string& text);

 private:
  void Record(tagDispCall::What what, DISPID dispid, std::vector<CVxValue> args, HRESULT hr);

  std::optional<COLORREF> m_backColor;
  std::optional<COLORREF> m_ambient;
  std::string m_caption;
  int m_nFreeze = 0;
  RequestEditHook m_requestEdit;
  int32_t m_handle;
};

// ---- typed rows ----

namespace ctlkit {
template <class V>
constexpr VxKind KindOf() {
  if constexpr (std::is_same_v<V, short>) return VxKind::Short;
  else if constexpr (std::is_same_v<V, int32_t> || std::is_same_v<V, int>) return VxKind::Long;
  else if constexpr (std::is_same_v<V, COLORREF>) return VxKind::Color;
  else if constexpr (std::is_same_v<V, double>) return VxKind::Double;
  else if constexpr (std::is_same_v<V, tagRange>) return VxKind::Range;
  else return VxKind::Text;
}
template <class V>
CVxValue Wrap(const V& v, VxKind kind) {
  CVxValue out;
  out.kind = kind;
  if constexpr (std::is_same_v<V, double>) out.dbl = v;
  else if constexpr (std::is_same_v<V, tagRange>) out.range = v;
  else if constexpr (std::is_arithmetic_v<V>) out.num = int64_t(v);
  else out.text = v;
  return out;
}
template <class V>
V Unwrap(const CVxValue& v) {
  if constexpr (std::is_same_v<V, double>) return v.dbl;
  else if constexpr (std::is_same_v<V, tagRange>) return v.range;
  else if constexpr (std::is_arithmetic_v<V>) return static_cast<V>(v.num);
  else return v.text;
}
}  // namespace ctlkit

template <class T, class V>
tagDispEntry DispProperty(DISPID id, const char* name, VxKind kind, V (T::*get)() const, HRESULT (T::*put)(V)) {
  tagDispEntry e;
  e.dispid = id;
  e.name = name;
  e.kind = kind;
  if (get) e.get = [get, kind](const CVxControl& c) { return ctlkit::Wrap((static_cast<const T&>(c).*get)(), kind); };
  if (put)
    e.put = [put](CVxControl& c, const CVxValue& v) { return (static_cast<T&>(c).*put)(ctlkit::Unwrap<V>(v)); };
  return e;
}

namespace ctlkit {
template <class T, class... A, size_t... I>
HRESULT CallWith(T& c, HRESULT (T::*method)(A...), const std::vector<CVxValue>& args, std::index_sequence<I...>) {
  return (c.*method)(Unwrap<std::decay_t<A>>(args[I])...);
}
}  // namespace ctlkit

template <class T, class... A>
tagDispEntry DispMethod(DISPID id, const char* name, HRESULT (T::*method)(A...)) {
  tagDispEntry e;
  e.dispid = id;
  e.name = name;
  e.params = {ctlkit::KindOf<std::decay_t<A>>()...};
  // The base checks and converts the arguments to `params` before the call.
  e.invoke = [method](CVxControl& c, const std::vector<CVxValue>& args) {
    return ctlkit::CallWith(static_cast<T&>(c), method, args, std::index_sequence_for<A...>{});
  };
  return e;
}

template <class T, class R>
tagDispEntry DispOutMethod(DISPID id, const char* name, VxKind kind, HRESULT (T::*method)(R*) const) {
  tagDispEntry e;
  e.dispid = id;
  e.name = name;
  e.kind = kind;
  e.invokeOut = [method, kind](CVxControl& c, CVxValue& out) {
    R value{};
    const HRESULT hr = (static_cast<const T&>(c).*method)(&value);
    out = ctlkit::Wrap(value, kind);
    return hr;
  };
  return e;
}

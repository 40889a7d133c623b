#include "ControlKit/VxControl.h"

#include <QMouseEvent>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace {

std::mutex gHookLock;
CVxControl::CallHook gHook;

bool IsWhole(VxKind k) { return k == VxKind::Short || k == VxKind::Long || k == VxKind::Color; }

}  // namespace

std::optional<CVxValue> CVxValue::As(VxKind to) const {
  if (kind == to) return *this;
  for (VxKind k : {kind, to})
    if (k == VxKind::Text || k == VxKind::Range || k == VxKind::Empty) return std::nullopt;
  if (to == VxKind::Double) return Double(kind == VxKind::Double ? dbl : double(num));
  // A whole kind from a number: in range, and a double only when it is whole.
  double v = kind == VxKind::Double ? dbl : double(num);
  if (!std::isfinite(v) || std::trunc(v) != v) return std::nullopt;
  double lo = to == VxKind::Short ? -32768.0 : to == VxKind::Long ? -2147483648.0 : 0.0;
  double hi = to == VxKind::Short ? 32767.0 : to == VxKind::Long ? 2147483647.0 : 4294967295.0;
  // A colour is often written as a signed long: its 32 bits are kept.
  if (to == VxKind::Color && IsWhole(kind) && v < 0 && v >= -2147483648.0) v += 4294967296.0;
  if (v < lo || v > hi) return std::nullopt;
  CVxValue out;
  out.kind = to;
  out.num = int64_t(v);
  return out;
}

std::string CVxValue::Describe() const {
  switch (kind) {
    case VxKind::Empty: return "empty";
    case VxKind::Short: return "short " + std::to_string(num);
    case VxKind::Long: return "long " + std::to_string(num);
    case VxKind::Color: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%06X", unsigned(num));
      return std::string("colour ") + buf;
    }
    case VxKind::Double: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%g", dbl);
      return std::string("double ") + buf;
    }
    case VxKind::Text: return "text " + text;
    case VxKind::Range: return "range " + std::to_string(range.lMin) + ".." + std::to_string(range.lMax);
  }
  return "?";
}

std::string tagDispCall::Describe() const {
  std::string s = (what == Put ? "put " : "invoke ") + std::to_string(dispid);
  for (const auto& a : args) s += " " + a.Describe();
  return s;
}

CVxDispMap::CVxDispMap(const CVxDispMap* base, std::vector<tagDispEntry> entries)
    : m_base(base), m_entries(std::move(entries)) {}

const tagDispEntry* CVxDispMap::Find(DISPID dispid) const {
  for (const auto& e : m_entries)
    if (e.dispid == dispid) return &e;
  return m_base ? m_base->Find(dispid) : nullptr;
}

const tagDispEntry* CVxDispMap::Find(const std::string& name) const {
  for (const auto& e : m_entries)
    if (name == e.name) return &e;
  return m_base ? m_base->Find(name) : nullptr;
}

namespace {
std::mutex gLiveLock;
std::unordered_map<int32_t, CVxControl*> gLive;
int32_t gNextHandle = 0;
}  // namespace

CVxControl::CVxControl(QWidget* parent) : QWidget(parent) {
  std::lock_guard lock(gLiveLock);
  m_handle = ++gNextHandle;
  gLive[m_handle] = this;
}

CVxControl::~CVxControl() {
  std::lock_guard lock(gLiveLock);
  gLive.erase(m_handle);
}

CVxControl* CVxControl::FromHandle(int32_t handle) {
  std::lock_guard lock(gLiveLock);
  auto it = gLive.find(handle);
  return it == gLive.end() ? nullptr : it->second;
}

void CVxControl::FreezeEvents(bool freeze) { m_nFreeze = freeze ? m_nFreeze + 1 : std::max(0, m_nFreeze - 1); }

const CVxDispMap& CVxControl::StockMap() {
  static const CVxDispMap map(nullptr, {
                                           DispProperty<CVxControl, COLORREF>(DISPID_BACKCOLOR, "BackColor",
                                                                              VxKind::Color, &CVxControl::GetBackColor,
                                                                              &CVxControl::SetBackColor),
                                           DispProperty<CVxControl, std::string>(DISPID_CAPTION, "Caption",
                                                                                 VxKind::Text, &CVxControl::GetCaption,
                                                                                 &CVxControl::SetCaption),
                                       });
  return map;
}

const CVxDispMap& CVxControl::GetDispMap() const { return StockMap(); }

HRESULT CVxControl::GetProperty(DISPID dispid, CVxValue& out) const {
  const tagDispEntry* e = GetDispMap().Find(dispid);
  if (!e || !e->get) return DISP_E_MEMBERNOTFOUND;
  out = e->get(*this);
  return S_OK;
}

HRESULT CVxControl::PutProperty(DISPID dispid, const CVxValue& value) {
  const tagDispEntry* e = GetDispMap().Find(dispid);
  HRESULT hr;
  if (!e || (!e->get && !e->put)) {
    hr = DISP_E_MEMBERNOTFOUND;
  } else if (!e->put) {
    hr = CTL_E_SETNOTSUPPORTED;
  } else if (auto v = value.As(e->kind)) {
    hr = e->put(*this, *v);
  } else {
    hr = DISP_E_TYPEMISMATCH;
  }
  Record(tagDispCall::Put, dispid, {value}, hr);
  return hr;
}

HRESULT CVxControl::Invoke(DISPID dispid, const std::vector<CVxValue>& args, CVxValue* result) {
  const tagDispEntry* e = GetDispMap().Find(dispid);
  HRESULT hr = S_OK;
  std::vector<CVxValue> converted;
  if (!e || (!e->invoke && !e->invokeOut)) {
    hr = DISP_E_MEMBERNOTFOUND;
  } else if (e->invokeOut) {
    CVxValue out;
    if (!args.empty()) hr = DISP_E_BADPARAMCOUNT;
    else hr = e->invokeOut(*this, out);
    if (hr >= 0 && result) *result = std::move(out);
  } else if (args.size() != e->params.size()) {
    hr = DISP_E_BADPARAMCOUNT;
  } else {
    for (size_t i = 0; i < args.size() && hr == S_OK; ++i) {
      if (auto v = args[i].As(e->params[i])) converted.push_back(*v);
      else hr = DISP_E_TYPEMISMATCH;
    }
    if (hr == S_OK) hr = e->invoke(*this, converted);
  }
  Record(tagDispCall::Invoke, dispid, args, hr);
  return hr;
}

void CVxControl::SetCallHook(CallHook hook) {
  std::lock_guard<std::mutex> g(gHookLock);
  gHook = std::move(hook);
}

void CVxControl::Record(tagDispCall::What what, DISPID dispid, std::vector<CVxValue> args, HRESULT hr) {
  std::lock_guard<std::mutex> g(gHookLock);
  if (gHook) gHook(*this, tagDispCall{what, dispid, std::move(args), hr});
}

COLORREF CVxControl::GetBackColor() const { return m_backColor ? *m_backColor : AmbientBackColor(); }

HRESULT CVxControl::SetBackColor(COLORREF color) {
  if (color > 0x00FFFFFFu) return S_FALSE;  // system colour indexes are not kept
  m_backColor = color;
  update();
  return S_OK;
}

HRESULT CVxControl::SetCaption(std::string caption) {
  m_caption = std::move(caption);
  update();
  return S_OK;
}

COLORREF CVxControl::AmbientBackColor() const {
  if (m_ambient) return *m_ambient;
  const QWidget* from = parentWidget() ? parentWidget() : this;
  return vxgui::RefFromColor(from->palette().color(QPalette::Window));
}

void CVxControl::SetAmbientBackColor(std::optional<COLORREF> color) {
  m_ambient = color;
  update();
}

bool CVxControl::SaveStream(CArchive& ar) const {
  ar << uint32_t(m_backColor ? *m_backColor : 0xFFFFFFFFu);
  WriteText(ar, m_caption);
  return !ar.IsFailed();
}

bool CVxControl::LoadStream(CArchive& ar) {
  StockProps props;
  if (!ReadStock(ar, props)) return false;
  ApplyStock(std::move(props));
  return true;
}

bool CVxControl::ReadStock(CArchive& ar, StockProps& props) {
  uint32_t back = 0;
  std::string caption;
  ar >> back;
  if (!ReadText(ar, caption) || ar.IsFailed()) return false;
  if (back != 0xFFFFFFFFu && back > 0x00FFFFFFu) {
    ar.SetFailed();
    return false;
  }
  props.backColor = back == 0xFFFFFFFFu ? std::nullopt : std::optional<COLORREF>(back);
  props.caption = std::move(caption);
  return true;
}

void CVxControl::ApplyStock(StockProps props) {
  m_backColor = props.backColor;
  m_caption = std::move(props.caption);
  update();
}

bool CVxControl::ReadText(CArchive& ar, std::string& text) {
  uint32_t len = 0;
  ar >> len;
  if (ar.IsFailed() || len > ar.Remaining()) {
    ar.SetFailed();
    return false;
  }
  std::string t(len, '\0');
  if (!ar.Read(t.data(), len)) return false;
  text = std::move(t);
  return true;
}

void CVxControl::WriteText(CArchive& ar, const std::string& text) {
  ar << uint32_t(text.size());
  ar.Write(text.data(), text.size());
}

void CVxControl::FireEvent(DISPID dispid) {
  emit EventFired(dispid);
  if (dispid == DISPID_CLICK) emit Click();
  if (dispid == DISPID_DBLCLICK) emit DblClick();
}

void CVxControl::FireReadyStateChange(int state) {
  emit EventFired(DISPID_READYSTATECHANGE);
  emit ReadyStateChange(state);
}

void CVxControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) FireEvent(DISPID_CLICK);
  QWidget::mouseReleaseEvent(event);
}

void CVxControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FireEvent(DISPID_DBLCLICK);
  QWidget::mouseDoubleClickEvent(event);
}

void CVxControl::changeEvent(QEvent* event) {
  // The ambient colour follows the host's palette.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) update();
  QWidget::changeEvent(event);
}

// Texts and fonts of the property exchange, and name-based persistence.
#include <cstring>

#include "ControlKit/VxOleControl.h"
#include "VxGUI/ResolveFont.h"

namespace {

// {0BE35203-8F91-11CE-9DE3-00AA004BB851}, the standard font object, in binary layout.
constexpr uint8_t kFontClsid[16] = {0x03, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11,
                                    0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51};
constexpr uint8_t kNoFont = 0xFF;

void WriteCounted(CArchive& ar, const std::string& text) {
  const size_t n = text.size();
  if (n < 0xFF) {
    ar << uint8_t(n);
  } else if (n < 0xFFFF) {
    ar << uint8_t(0xFF) << uint16_t(n);
  } else {
    ar << uint8_t(0xFF) << uint16_t(0xFFFF) << uint32_t(n);
  }
  ar.Write(text.data(), n);
}

bool ReadCounted(CArchive& ar, std::string& text) {
  uint8_t b = 0;
  ar >> b;
  size_t n = b;
  if (b == 0xFF) {
    uint16_t w = 0;
    ar >> w;
    n = w;
    if (w == 0xFFFF) {
      uint32_t d = 0;
      ar >> d;
      n = d;
    }
  }
  if (ar.IsFailed() || n > ar.Remaining()) {
    ar.SetFailed();
    return false;
  }
  std::string out(n, '\0');
  if (!ar.Read(out.data(), n)) return false;
  text = std::move(out);
  return true;
}

}  // namespace

QFont tagVxFont::ToQFont() const {
  // Points at 96 dpi as a character height in pixels, to the nearest.
  const int pixels = int((int64_t(size) * 96 + 360000) / 720000);
  QFont f = vxgui::ResolveFont(name, pixels > 0 ? -pixels : 0, std::clamp<int>(weight, 1, 1000));
  f.setItalic(style & kItalic);
  f.setUnderline(style & kUnderline);
  f.setStrikeOut(style & kStrikeOut);
  return f;
}

tagVxFont tagVxFont::FromQFont(const QFont& font, int16_t charset) {
  tagVxFont f;
  f.name = font.family().toStdString();
  f.charset = charset;
  f.weight = int16_t(font.weight());
  f.size = int32_t(std::lround(font.pointSizeF() * 10000.0));
  f.style = uint8_t((font.italic() ? kItalic : 0) | (font.underline() ? kUnderline : 0) |
                    (font.strikeOut() ? kStrikeOut : 0));
  return f;
}

bool ParseFontRecord(const uint8_t* data, size_t size, tagVxFont& font, size_t& used) {
  // version 1, charset 16, style 8, weight 16, size 32, name length 8, name
  constexpr size_t kFixed = 1 + 2 + 1 + 2 + 4 + 1;
  if (size < kFixed || data[0] != 1) return false;
  const size_t nameLength = data[10];
  if (size - kFixed < nameLength) return false;
  tagVxFont f;
  f.charset = int16_t(ReadLE16(data + 1));
  f.style = data[3];
  f.weight = int16_t(ReadLE16(data + 4));
  f.size = int32_t(ReadLE32(data + 6));
  f.name.assign(reinterpret_cast<const char*>(data + kFixed), nameLength);
  font = std::move(f);
  used = kFixed + nameLength;
  return true;
}

std::string FontRecord(const tagVxFont& font) {
  CArchive ar;
  // The record holds at most 255 name bytes.
  const size_t n = std::min<size_t>(font.name.size(), 0xFF);
  ar << uint8_t(1) << uint16_t(font.charset) << font.style << uint16_t(font.weight) << uint32_t(font.size)
     << uint8_t(n);
  ar.Write(font.name.data(), n);
  const std::vector<BYTE> bytes = ar.Detach();
  return std::string(bytes.begin(), bytes.end());
}

bool CVxPropExchange::PX_String(const char* name, std::string& value, const std::string& def) {
  if (m_mode == Reset) {
    value = def;
    return true;
  }
  if (m_bag) {
    if (m_mode == Save) {
      m_bag->values[name] = CVxValue::Text(value);
      return true;
    }
    auto it = m_bag->values.find(name);
    value = it != m_bag->values.end() && it->second.kind == VxKind::Text ? it->second.text : def;
    return true;
  }
  if (m_mode == Save) {
    WriteCounted(*m_ar, value);
    return !m_ar->IsFailed();
  }
  return ReadCounted(*m_ar, value);
}

bool CVxPropExchange::PX_Font(const char* name, tagVxFont& value, const tagVxFont& def) {
  if (m_mode == Reset) {
    value = def;
    return true;
  }
  if (m_bag) {
    if (m_mode == Save) {
      m_bag->values[name] = CVxValue::Text(FontRecord(value));
      return true;
    }
    auto it = m_bag->values.find(name);
    tagVxFont f = def;
    size_t used = 0;
    if (it != m_bag->values.end() && it->second.kind == VxKind::Text)
      if (!ParseFontRecord(reinterpret_cast<const uint8_t*>(it->second.text.data()), it->second.text.size(), f, used))
        f = def;
    value = std::move(f);
    return true;
  }
  CArchive& ar = *m_ar;
  if (m_mode == Save) {
    const std::string record = FontRecord(value);
    ar << uint8_t(0);
    ar.Write(kFontClsid, sizeof kFontClsid);
    ar.Write(record.data(), record.size());
    return !ar.IsFailed();
  }
  uint8_t tag = 0;
  ar >> tag;
  if (ar.IsFailed()) return false;
  if (tag == kNoFont) {
    value = def;
    return true;
  }
  uint8_t clsid[16] = {};
  // The record is read field by field, each against what is left.
  uint8_t head[11] = {};
  if (tag != 0 || !ar.Read(clsid, sizeof clsid) || std::memcmp(clsid, kFontClsid, sizeof clsid) != 0 ||
      !ar.Read(head, sizeof head)) {
    ar.SetFailed();
    return false;
  }
  std::string record(reinterpret_cast<const char*>(head), sizeof head);
  record.resize(sizeof head + head[10]);
  if (!ar.Read(record.data() + sizeof head, head[10])) return false;
  size_t used = 0;
  tagVxFont f;
  if (!ParseFontRecord(reinterpret_cast<const uint8_t*>(record.data()), record.size(), f, used)) {
    ar.SetFailed();
    return false;
  }
  value = std::move(f);
  return true;
}

void CVxOleControl::LoadPropertyBag(CVxPropertyBag& bag) {
  CVxPropExchange px(bag, true);
  DoPropExchange(px);
  InvalidateControl();
}

void CVxOleControl::SavePropertyBag(CVxPropertyBag& bag) const {
  CVxPropExchange px(bag, false);
  const_cast<CVxOleControl*>(this)->DoPropExchange(px);  // a saving pass reads only
}

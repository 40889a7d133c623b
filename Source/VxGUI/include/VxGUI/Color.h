// The suite's colour values: a COLORREF holds 0x00BBGGRR (red in the low byte), as
// database columns, stored properties and dispatch interfaces keep them.
#pragma once

#include <QColor>
#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

namespace vxgui {

// The top byte is not a colour: it is ignored.
inline QColor ColorFromRef(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF RefFromColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

}  // namespace vxgui

// The fonts the dialog templates and page renderers name, resolved to installed fonts.
#pragma once

#include <QFont>
#include <string>

namespace vxgui {

// The installed family that fontconfig picks for `family`. The Windows families the
// suite names map to their metric-compatible or nearest installed ones ("Times New
// Roman" → Liberation Serif, "宋体"/"SimSun" → Noto Serif CJK SC, "Tahoma" → DejaVu
// Sans); any other family is asked for as named.
std::string ResolveFontFamily(const std::string& family);

// A font as a template or LOGFONT gives it: `height` in pixels, negative for the
// character height, positive for the cell height (ascent plus descent), 0 for the
// default size; `weight` 100 to 900 (400 normal, 700 bold).
QFont ResolveFont(const std::string& family, int height, int weight);

}  // namespace vxgui

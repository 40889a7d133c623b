// Rich text that shows outside texts: escaping, and the picture tags of the suite's
// tooltips.
#pragma once

#include <string>

namespace vxgui {

// `text` with &, <, >, " and ' as entities, for a database or channel text in HTML.
std::string HtmlEscape(const std::string& text);

// Every <ilst idres=N cx=W cy=H ...> becomes <img src="<prefix>bitmapN.png" width=W
// height=H> (32 by 32 unless given); a tag without a number is dropped.
std::string ResolveImageTags(const std::string& html, const std::string& prefix);

}  // namespace vxgui

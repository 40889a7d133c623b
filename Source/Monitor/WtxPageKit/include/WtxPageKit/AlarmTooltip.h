// The alarm tooltip of a device, shown by the device tree and the area status list:
// the device's state picture beside its name, the time and its open alarms.
#pragma once

#include <ctime>
#include <string>

#include "MonitorRecords.h"

namespace wtxkit {

// The state picture (a bitmap id) of a tree point's state: the three-phase set for
// type 10, the single-phase set for every other type; -1 for an unknown state.
int AlarmStatePicture(int nTypeID, int state);

// The tooltip's rich text for the device `name` of type `nTypeID` at local time `now`:
// the alarms are the point's warn_text split at ';' (a trailing "; " dropped), eleven
// at most, then an "and more" line. Every outside text is escaped.
std::string AlarmTooltipHtml(const std::string& name, int nTypeID, const tag_treepoint& point, const std::tm& now);

}  // namespace wtxkit

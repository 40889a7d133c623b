// What the dialog libraries' pages share: sending a notice on the page's own engine.
#pragma once

#include <functional>
#include <mutex>

#include "VxData.h"

class CVxLMsg;

namespace wtxkit {

// A page's send-only engine and the lock around every send and its deletion
// (recursive: the frame's answer to a notice may re-enter the page).
struct NoticeEngine {
  CVxLMsg* engine = nullptr;
  std::recursive_mutex lock;
};

// One try of a send; 1 when written (CVxLMsg::SendMsg).
using SendStep = std::function<int(CVxLMsg& engine, const CVxkDataGroup& group)>;

inline constexpr int kNoticeTries = 4;

// Sends `group` with SendMsg(group, 0), up to four tries, each inside the lock; the
// engine is looked at afresh each time, so one deleted meanwhile is never used. True
// once a try succeeded; false without an engine.
bool SendNotice(NoticeEngine& link, const CVxkDataGroup& group);
// The same with the try given (tests count tries).
bool SendNotice(NoticeEngine& link, const CVxkDataGroup& group, const SendStep& step);

// Deletes the engine inside the lock.
void DeleteEngine(NoticeEngine& link);

}  // namespace wtxkit

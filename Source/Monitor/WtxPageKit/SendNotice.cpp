#include "WtxPageKit/SendNotice.h"

#include "VxLMsg.h"

namespace wtxkit {

bool SendNotice(NoticeEngine& link, const CVxkDataGroup& group) {
  return SendNotice(link, group, [](CVxLMsg& engine, const CVxkDataGroup& g) { return engine.SendMsg(g, 0); });
}

bool SendNotice(NoticeEngine& link, const CVxkDataGroup& group, const SendStep& step) {
  for (int i = 0; i < kNoticeTries; ++i) {
    std::lock_guard<std::recursive_mutex> guard(link.lock);
    if (!link.engine) return false;
    if (step(*link.engine, group) == 1) return true;
  }
  return false;
}

void DeleteEngine(NoticeEngine& link) {
  std::lock_guard<std::recursive_mutex> guard(link.lock);
  delete link.engine;
  link.engine = nullptr;
}

}  // namespace wtxkit

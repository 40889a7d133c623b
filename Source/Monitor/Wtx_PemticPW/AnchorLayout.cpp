#include "AnchorLayout.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>

namespace WtxPemtic {

BOOL CAnchorLayout::AddAllChildren() {
  if (!m_owner) return FALSE;
  for (QObject* o : m_owner->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow()) AddChild(w, tagAnchorRecord{});
  }
  return TRUE;
}

BOOL CAnchorLayout::AddChild(QWidget* child, const tagAnchorRecord& record) {
  if (!m_owner || !child) return FALSE;
  if (child->windowTitle() == "CGroupLine" || child->property("text").toString() == "CGroupLine") return FALSE;
  tagAnchorRecord r = record;
  if (r.rcStart.width() < 1 || r.rcStart.height() < 1) {
    r.rcStart = child->geometry();
    if (auto* combo = qobject_cast<QComboBox*>(child)) r.rcStart.setHeight(r.rcStart.height() + DroppedListHeight(*combo));
  }
  m_records[child] = r;
  return TRUE;
}

const tagAnchorRecord* CAnchorLayout::Record(QWidget* child) const {
  auto it = m_records.find(child);
  return it == m_records.end() ? nullptr : &it->second;
}

int CAnchorLayout::DroppedListHeight(const QComboBox& combo) {
  const int rows = std::min(combo.count(), std::max(1, combo.maxVisibleItems()));
  if (rows <= 0) return 0;
  const QAbstractItemView* view = combo.view();
  const int row = std::max(view->sizeHintForRow(0), combo.fontMetrics().height());
  return rows * row + 2 * view->frameWidth();
}

void CAnchorLayout::Place(QWidget* child, QRect r) {
  if (qobject_cast<QComboBox*>(child)) r.setHeight(child->height());
  child->setGeometry(r);
}

void CAnchorLayout::OnSize(UINT sizeType, int cx, int cy) {
  if (!m_owner) return;
  if (sizeType != kRestored && sizeType != kMaximized) return;
  if (cx <= 0 || cy <= 0) return;
  Relayout(cx, cy);
  m_last = QSize(cx, cy);
}

void CAnchorLayout::PageResized(int cx, int cy) {
  if (!m_owner) return;
  const bool minimised = m_owner->window()->isMinimized();
  if (!minimised && cx > 0 && cy > 0 && (m_initial.width() <= 0 || m_initial.height() <= 0)) {
    SetInitialSize(cx, cy);
    SetMinSize(cx, cy);
  }
  OnSize(minimised ? kMinimized : kRestored, cx, cy);
}

void CAnchorLayout::Relayout(int cx, int cy) {
  if (m_records.empty() || !m_owner) return;
  if (m_initial.width() <= 0 || m_initial.height() <= 0) return;
  if (m_nMode == kCentre) Centre(cx, cy);
  else Scale(cx, cy);
}

void CAnchorLayout::Scale(int cx, int cy) {
  const bool scaleX = !(m_min.width() > 0 && cx <= m_min.width());
  const bool scaleY = !(m_min.height() > 0 && cy <= m_min.height());
  const double sx = scaleX ? double(cx) / m_initial.width() : 1.0;
  const double sy = scaleY ? double(cy) / m_initial.height() : 1.0;
  for (auto& [child, r] : m_records) {
    if (r.rcStart.isEmpty() || !m_owner->children().contains(child)) continue;
    const auto& v = r.values;
    auto has = [&](int f) { return r.flags.test(f); };
    int left = r.rcStart.left(), top = r.rcStart.top(), w = r.rcStart.width(), h = r.rcStart.height();
    if (scaleX) left = int(left * sx), w = int(w * sx);
    if (scaleY) top = int(top * sy), h = int(h * sy);

    // One axis: minimum, maximum, edge bounds, fixed edge, margin to the far side.
    auto axis = [&](int& pos, int& size, double s, int initial, int fMin, int fMax, int fPosMin, int fPosMax, int fAt,
                    int fMargin, int fAtRef, int fMarginRef) {
      if (has(fMin)) size = std::max(size, v[fMin]);
      if (has(fMax)) size = std::min(size, v[fMax]);
      if (has(fPosMin)) pos = std::max(pos, v[fPosMin]);
      if (has(fPosMax)) pos = std::min(pos, v[fPosMax]);
      if (has(fAt)) pos = has(fAtRef) ? int(v[fAt] + v[fAtRef] * s) : v[fAt];
      if (has(fMargin)) {
        const int far = has(fMarginRef) ? v[fMarginRef] : initial;
        size = std::max(0, int(far * s - v[fMargin] - pos));
        if (has(fMax) && size > v[fMax]) pos += size - v[fMax], size = v[fMax];
        if (has(fMin) && size < v[fMin]) pos -= v[fMin] - size, size = v[fMin];
      }
    };
    axis(left, w, sx, m_initial.width(), kMinWidth, kMaxWidth, kLeftMin, kLeftMax, kLeftAt, kRightMargin, kLeftRef,
         kRightRef);
    axis(top, h, sy, m_initial.height(), kMinHeight, kMaxHeight, kTopMin, kTopMax, kTopAt, kBottomMargin, kTopRef,
         kBottomRef);
    if (has(kAspect) && h > 0) {
      const double ratio = v[kAspect] * std::pow(10.0, -r.nPrecision);
      if (w > ratio * h) {
        if (w >= h) w = int(ratio * h);
        else if (ratio > 0) h = int(w / ratio);
      }
    }
    if (has(kCentreX)) left = int(v[kCentreX] * sx - w / 2);
    if (has(kCentreY)) top = int(v[kCentreY] * sy - h / 2);
    Place(child, QRect(left, top, w, h));
  }
}

void CAnchorLayout::Centre(int cx, int cy) {
  QRect box;
  for (const auto& [child, r] : m_records) {
    if (r.rcStart.isEmpty()) continue;
    // A combo box counts closed, at the height of one edit line (a destroyed child is
    // never looked at).
    const bool combo = m_owner->children().contains(child) && qobject_cast<QComboBox*>(child);
    box = box.united(combo ? QRect(r.rcStart.topLeft(), QSize(r.rcStart.width(), 21)) : r.rcStart);
  }
  if (box.isEmpty()) return;
  int dx = (cx - box.width()) / 2 > 0 ? (cx - box.width()) / 2 - box.left() : -box.left();
  int dy = (cy - box.height()) / 2 > 0 ? (cy - box.height()) / 2 - box.top() : -box.top();
  if (m_min.width() > 0 && cx <= m_min.width()) dx = 0;
  if (m_min.height() > 0 && cy <= m_min.height()) dy = 0;
  for (auto& [child, r] : m_records) {
    if (r.rcStart.isEmpty() || !m_owner->children().contains(child)) continue;
    Place(child, r.rcStart.translated(dx, dy));
  }
}

}  // namespace WtxPemtic

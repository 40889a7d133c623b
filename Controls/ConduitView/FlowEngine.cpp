#include "FlowEngine.h"

#include <QPainter>
#include <algorithm>

namespace {

int ClampInt(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX - 1)); }

// A layout never makes more blocks than fit along the rectangle's edges; only a
// diameter outside the rectangle makes a longer path, and its blocks would lie out of
// sight (and could run into the millions).
int64_t PathLimit(const VxRect& r, int64_t pitch) { return std::max<int64_t>(0, (r.Width() + r.Height()) / pitch + 2); }

}  // namespace

VxRect VxRect::Intersected(const VxRect& o) const {
  VxRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  if (r.IsEmpty()) return {};
  return r;
}

QRect VxRect::ToQRect() const {
  VxRect in = Intersected({INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2});
  if (in.IsEmpty()) return {};
  return QRect(ClampInt(in.left), ClampInt(in.top), ClampInt(in.Width()), ClampInt(in.Height()));
}

// ---- CFlowEngine ----

CFlowEngine::CFlowEngine(int direction, int16_t defaultGap)
    : m_nGap(defaultGap), m_nDefaultGap(defaultGap), m_nDirection(direction) {}

CFlowEngine::~CFlowEngine() = default;

void CFlowEngine::Reset() { m_nGap = m_nDefaultGap; }

int64_t CFlowEngine::Spread(int64_t length, int64_t blockSize) {
  const int64_t pitch = int64_t(m_nGap) + blockSize;
  const int64_t count = length / pitch;
  if (count > 1) m_nGap = int16_t((length - count * blockSize) / (count - 1));
  return std::max<int64_t>(count, 0);
}

void CFlowEngine::Draw(QPainter& painter) const {
  for (const VxRect& b : Blocks()) DrawBlock(painter, b);
}

void CFlowEngine::DrawBlock(QPainter& painter, const VxRect& block) const {
  QRect r = block.ToQRect();
  if (r.isEmpty()) return;
  const QBrush old = painter.brush();
  painter.setBrush(vxgui::ColorFromRef(m_crBlock));
  // An aliased outline covers one pixel more than the rectangle it is given: the
  // circle covers the block's own pixels, right and bottom excluded.
  painter.drawEllipse(r.adjusted(0, 0, -1, -1));
  painter.setBrush(old);
}

// ---- CHorFlowEngine ----

void CHorFlowEngine::Reset() {
  m_blocks.clear();
  CFlowEngine::Reset();
}

void CHorFlowEngine::Step(const VxRect* rect) {
  const VxRect& R = *rect;
  if (m_nDirection != 0 && m_nDirection != 1) return;
  const int64_t top = R.top + (R.Height() - m_nBlockHeight) / 2;
  if (m_blocks.empty()) {
    const int64_t count = Spread(R.Width(), m_nBlockWidth);
    for (int64_t i = 0; i < count; ++i)
      m_blocks.push_back(Block(m_nDirection == 0 ? R.left + i * HorPitch() : R.right - m_nBlockWidth - i * HorPitch(), top));
    return;
  }
  const int64_t dx = m_nDirection == 0 ? -1 : 1;
  size_t before = m_blocks.size();
  for (VxRect& b : m_blocks) b.Offset(dx, 0);
  std::erase_if(m_blocks, [&](const VxRect& b) { return m_nDirection == 0 ? b.right <= R.left : b.left >= R.right; });
  if (m_blocks.size() == before) return;
  int64_t left;
  if (m_blocks.empty()) left = m_nDirection == 0 ? R.right - m_nBlockWidth : R.left;
  else left = m_nDirection == 0 ? m_blocks.back().right + m_nGap : m_blocks.back().left - HorPitch();
  m_blocks.push_back(Block(left, top));
}

// ---- CVerFlowEngine ----

void CVerFlowEngine::Reset() {
  m_blocks.clear();
  CFlowEngine::Reset();
}

void CVerFlowEngine::Step(const VxRect* rect) {
  const VxRect& R = *rect;
  if (m_nDirection != 0 && m_nDirection != 1) return;
  const int64_t left = R.left + (R.Width() - m_nBlockWidth) / 2;
  if (m_blocks.empty()) {
    const int64_t count = Spread(R.Height(), m_nBlockHeight);
    for (int64_t i = 0; i < count; ++i)
      m_blocks.push_back(Block(left, m_nDirection == 0 ? R.top + i * VerPitch() : R.bottom - m_nBlockHeight - i * VerPitch()));
    return;
  }
  const int64_t dy = m_nDirection == 0 ? -1 : 1;
  size_t before = m_blocks.size();
  for (VxRect& b : m_blocks) b.Offset(0, dy);
  std::erase_if(m_blocks, [&](const VxRect& b) { return m_nDirection == 0 ? b.bottom <= R.top : b.top >= R.bottom; });
  if (m_blocks.size() == before) return;
  int64_t top;
  if (m_blocks.empty()) top = m_nDirection == 0 ? R.bottom - m_nBlockHeight : R.top;
  else top = m_nDirection == 0 ? m_blocks.back().bottom + m_nGap : m_blocks.back().top - VerPitch();
  m_blocks.push_back(Block(left, top));
}

// ---- CLeftTopFlowEngine ----

void CLeftTopFlowEngine::Reset() {
  m_bottom.clear();
  m_branch.clear();
  CFlowEngine::Reset();
}

std::vector<VxRect> CLeftTopFlowEngine::Blocks() const {
  std::vector<VxRect> all(m_bottom.begin(), m_bottom.end());
  all.insert(all.end(), m_branch.begin(), m_branch.end());
  return all;
}

void CLeftTopFlowEngine::Step(const VxRect* rect) {
  const VxRect& R = *rect;
  const int64_t PD = *m_pPipeDiameter;
  const int64_t jx = R.left + (R.Width() - m_nBlockWidth) / 2;
  const int64_t ybot = R.bottom - (m_nBlockHeight + PD) / 2;
  const int64_t ytop = R.top + (PD - m_nBlockHeight) / 2;
  const bool bottom = m_nDirection == 0 || m_nDirection == 2;
  const bool branch = m_nDirection == 1 || m_nDirection == 2;
  if (bottom) {
    if (m_bottom.empty()) {
      const int64_t count = Spread(R.Width(), m_nBlockWidth);
      for (int64_t i = 0; i < count; ++i) m_bottom.push_back(Block(R.left + i * HorPitch(), ybot));
    } else {
      bool removed = false;
      for (size_t i = 0; i < m_bottom.size();) {
        VxRect& b = m_bottom[i];
        b.Offset(1, 0);
        if (b.left == jx && !m_branch.empty()) {
          VxRect copy = b;
          copy.Offset(0, -(m_nBlockHeight + PD) / 2);
          m_branch.push_front(copy);
        }
        if (m_bottom[i].left >= R.right) {
          m_bottom.erase(m_bottom.begin() + long(i));
          removed = true;
        } else {
          ++i;
        }
      }
      if (removed) m_bottom.push_front(Block(m_bottom.empty() ? R.left : m_bottom.front().left - HorPitch(), ybot));
    }
  }
  if (branch) {
    if (m_branch.empty()) {
      LayOutBranch(R);
    } else {
      for (VxRect& b : m_branch) {
        if (b.top > ytop) b.Offset(0, -1);
        else b.Offset(1, 0);
      }
      std::erase_if(m_branch, [&](const VxRect& b) { return b.left >= R.right; });
    }
  }
}

void CLeftTopFlowEngine::LayOutBranch(const VxRect& R) {
  const int64_t PD = *m_pPipeDiameter;
  const int64_t jx = R.left + (R.Width() - m_nBlockWidth) / 2;
  const int64_t ybot = R.bottom - (m_nBlockHeight + PD) / 2;
  const int64_t ytop = R.top + (PD - m_nBlockHeight) / 2;
  int64_t d = 0xFFFF;
  const VxRect* p = nullptr;
  for (const VxRect& b : m_bottom) {
    if (b.left > jx) break;
    d = std::min(d, jx - b.left);
    p = &b;
  }
  if (!p) return;
  int64_t y0 = std::min(ybot - m_nGap + (jx - p->left), R.bottom - PD);
  y0 = d != 0 ? y0 - m_nBlockHeight : R.bottom - PD;
  const int64_t pitch = VerPitch();
  int64_t count = (y0 - (ytop + m_nBlockHeight) + (R.right - jx) + m_nGap) / pitch;
  count = std::min(count, PathLimit(R, pitch));
  if (count <= 0) return;
  m_branch.push_back(Block(jx, y0 - m_nBlockHeight));
  bool climbing = true;
  for (int64_t i = 1; i < count; ++i) {
    const VxRect prev = m_branch.back();
    int64_t left = prev.left + pitch, top = prev.top;
    if (climbing && prev.top > ytop) {
      left = jx;
      top = prev.top - pitch;
      if (top <= ytop) {
        // At the corner, or past it: the rest of the pitch runs along the top band.
        if (top < ytop) left = jx + pitch - (prev.top - ytop);
        top = ytop;
        climbing = false;
      }
    } else {
      climbing = false;
    }
    m_branch.push_back(Block(left, top));
  }
}

// ---- CRightTopFlowEngine ----

void CRightTopFlowEngine::Reset() {
  m_blocks.clear();
  m_bHasLast = false;
  CFlowEngine::Reset();
}

void CRightTopFlowEngine::Step(const VxRect* rect) {
  const VxRect& R = *rect;
  const int64_t PD = *m_pPipeDiameter;
  if (m_bHasLast && (m_lastRect != R || m_lastDiameter != PD)) Reset();
  m_bHasLast = true;
  m_lastRect = R;
  m_lastDiameter = PD;
  const int64_t jx = R.left + (R.Width() - m_nBlockWidth) / 2;
  const int64_t ybot = R.bottom - (m_nBlockHeight + PD) / 2;
  const int64_t ytop = R.top + (PD - m_nBlockHeight) / 2;
  if (m_nDirection == 1) {
    if (m_blocks.empty()) {
      const int64_t length = std::min(R.Width() + (ybot - ytop), R.Width() + R.Height() + m_nBlockHeight);
      const int64_t count = Spread(length, m_nBlockWidth);
      const int64_t pitch = HorPitch();
      enum { Top, Leg, Bottom } on = Top;
      for (int64_t i = 0; i < count; ++i) {
        if (i == 0) {
          m_blocks.push_back(Block(R.left, ytop));
          continue;
        }
        const VxRect prev = m_blocks.back();
        int64_t left = prev.left, top = prev.top;
        if (on == Top && prev.left < jx) {
          left = prev.left + pitch;
          if (left >= jx) {
            top = left > jx ? ytop + pitch - (jx - prev.left) : ytop;
            left = jx;
            on = Leg;
          }
        } else if (on != Bottom && prev.top < ybot) {
          on = Leg;
          top = prev.top + pitch;
          if (top >= ybot) {
            left = top > ybot ? jx + pitch - (ybot - prev.top) : jx;
            top = ybot;
            on = Bottom;
          }
        } else {
          on = Bottom;
          left = prev.left + pitch;
        }
        m_blocks.push_back(Block(left, top));
      }
      return;
    }
    bool removed = false;
    for (size_t i = 0; i < m_blocks.size();) {
      VxRect& b = m_blocks[i];
      if (b.left < jx && b.top == ytop) b.Offset(1, 0);
      else if (b.left == jx && b.top < ybot) b.Offset(0, 1);
      else if (b.top == ybot) b.Offset(1, 0);
      if (b.left >= R.right) {
        m_blocks.erase(m_blocks.begin() + long(i));
        removed = true;
      } else {
        ++i;
      }
    }
    if (removed) m_blocks.push_front(Block(m_blocks.empty() ? R.left : m_blocks.front().left - HorPitch(), ytop));
  } else if (m_nDirection == 0) {
    if (m_blocks.empty()) {
      const int64_t count = Spread(R.Width(), m_nBlockWidth);
      for (int64_t i = 0; i < count; ++i) m_blocks.push_back(Block(R.right - m_nBlockWidth - i * HorPitch(), ybot));
      return;
    }
    size_t before = m_blocks.size();
    for (VxRect& b : m_blocks) b.Offset(1, 0);
    std::erase_if(m_blocks, [&](const VxRect& b) { return b.left >= R.right; });
    if (m_blocks.size() != before)
      m_blocks.push_back(Block(m_blocks.empty() ? R.left : m_blocks.back().left - HorPitch(), ybot));
  }
}

// ---- bodies ----

namespace {

// The four-neighbour erosion by one pixel.
QRegion Eroded(const QRegion& r) {
  return r & r.translated(1, 0) & r.translated(-1, 0) & r.translated(0, 1) & r.translated(0, -1);
}

VxRect Grown(const VxRect& r) { return {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}; }

QRegion Band(const VxRect& band, const VxRect& rect) { return QRegion(band.Intersected(Grown(rect)).ToQRect()); }

QRegion Cut(const VxRect& rect, const VxRect& a, const VxRect& b) {
  return QRegion(rect.ToQRect()) - QRegion(a.Intersected(rect).ToQRect()) - QRegion(b.Intersected(rect).ToQRect());
}

}  // namespace

void CPipeBody::Paint(QPainter& painter, const VxRect& rect) const {
  const QRegion outline = Outline(rect);
  const QRegion clip(rect.ToQRect());
  const QColor body = vxgui::ColorFromRef(kBodyColor);
  for (const QRect& r : outline & clip) painter.fillRect(r, body);
  for (const QRect& r : (outline - Eroded(outline)) & clip) painter.fillRect(r, Qt::black);
}

QRegion CHorPipeBody::Outline(const VxRect& R) const {
  const int64_t PD = Diameter();
  const int64_t my = (R.top + R.bottom) / 2;
  return Band({R.left, my - PD / 2, R.right, my - PD / 2 + PD}, R);
}

QRegion CVerPipeBody::Outline(const VxRect& R) const {
  const int64_t PD = Diameter();
  const int64_t mx = (R.left + R.right) / 2;
  return Band({mx - PD / 2, R.top, mx - PD / 2 + PD, R.bottom}, R);
}

QRegion CLeftTopPipeBody::Outline(const VxRect& R) const {
  const int64_t PD = Diameter();
  const int64_t e = (R.Width() - PD) / 2;
  return Cut(R, {R.left, R.top, R.left + e, R.bottom - PD}, {R.right - e, R.top + PD, R.right, R.bottom - PD});
}

QRegion CRightTopPipeBody::Outline(const VxRect& R) const {
  const int64_t PD = Diameter();
  const int64_t e = (R.Width() - PD) / 2;
  return Cut(R, {R.left, R.top + PD, R.left + e, R.bottom - PD}, {R.right - e, R.top, R.right, R.bottom - PD});
}

// The moving blocks of the pipe controls and the pipe bodies they move in. An engine
// knows no window or timer: its control steps it on every tick with a rectangle and
// lets it paint; every step derives its geometry from the rectangle it is given.
// Geometry is in a Windows-style rectangle (right and bottom exclusive) and in 64
// bits, so no pipe diameter overflows; a QRect appears only to paint.
#pragma once

#include <QRegion>
#include <cstdint>
#include <deque>
#include <vector>

#include "VxGUI/Color.h"

class QPainter;

struct VxRect {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  int64_t Width() const { return right - left; }
  int64_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const VxRect&) const = default;
  void Offset(int64_t dx, int64_t dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  VxRect Intersected(const VxRect& o) const;
  static VxRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
  // Within the int range (an empty rectangle when it lies wholly outside it).
  QRect ToQRect() const;
};

inline constexpr COLORREF kBlockColor = RGB(130, 249, 193);  // 0xC1F982
inline constexpr COLORREF kBodyColor = RGB(4, 107, 114);     // 0x726B04

class CFlowEngine {
 public:
  explicit CFlowEngine(int direction, int16_t defaultGap = 16);
  virtual ~CFlowEngine();

  // Paints every block, in sequence order.
  virtual void Draw(QPainter& painter) const;
  // No block; the default gap again.
  virtual void Reset();
  // One tick: the first layout on an empty engine, else every block moves a pixel.
  virtual void Step(const VxRect* rect) = 0;
  // A circle inscribed in the block, in the block colour, outlined with the pen.
  void DrawBlock(QPainter& painter, const VxRect& block) const;

  int GetDirection() const { return m_nDirection; }
  void SetDirection(int direction) { m_nDirection = direction; }
  int16_t GetGap() const { return m_nGap; }
  // Every block in drawing order.
  virtual std::vector<VxRect> Blocks() const = 0;

 protected:
  int64_t HorPitch() const { return int64_t(m_nGap) + m_nBlockWidth; }
  int64_t VerPitch() const { return int64_t(m_nGap) + m_nBlockHeight; }
  // The even spreading of a first layout over a run of `length`: the block count, with
  // the gap spread when more than one fits.
  int64_t Spread(int64_t length, int64_t blockSize);
  VxRect Block(int64_t left, int64_t top) const { return {left, top, left + m_nBlockWidth, top + m_nBlockHeight}; }

  int16_t m_nGap;
  const int16_t m_nDefaultGap;
  int16_t m_nBlockWidth = 8;
  int16_t m_nBlockHeight = 8;
  int m_nDirection;
  COLORREF m_crBlock = kBlockColor;
};

// One row centred vertically: direction 0 to the left, 1 to the right.
class CHorFlowEngine : public CFlowEngine {
 public:
  CHorFlowEngine() : CFlowEngine(1) {}
  void Reset() override;
  void Step(const VxRect* rect) override;
  std::vector<VxRect> Blocks() const override { return m_blocks; }

 private:
  std::vector<VxRect> m_blocks;  // the back entered last
};

// One column centred horizontally: direction 0 upwards, 1 downwards.
class CVerFlowEngine : public CFlowEngine {
 public:
  CVerFlowEngine() : CFlowEngine(1, 10) {}
  void Reset() override;
  void Step(const VxRect* rect) override;
  std::vector<VxRect> Blocks() const override { return m_blocks; }

 private:
  std::vector<VxRect> m_blocks;
};

// A bottom band, a middle leg and a top band from the leg to the right edge.
// Direction 0: the bottom band; 2: also up the leg and along the top band, fed by
// copies of the bottom blocks that reach the leg; 1 and others: nothing to show.
class CLeftTopFlowEngine : public CFlowEngine {
 public:
  explicit CLeftTopFlowEngine(const int32_t* pipeDiameter) : CFlowEngine(2), m_pPipeDiameter(pipeDiameter) {}
  void Reset() override;
  void Step(const VxRect* rect) override;
  std::vector<VxRect> Blocks() const override;
  const std::deque<VxRect>& BottomRun() const { return m_bottom; }
  const std::deque<VxRect>& BranchRun() const { return m_branch; }
  // The branch's first layout, phased against the bottom run.
  void LayOutBranch(const VxRect& rect);

 private:
  const int32_t* m_pPipeDiameter;
  std::deque<VxRect> m_bottom;  // front: the leftmost block
  std::deque<VxRect> m_branch;  // front: the block nearest the junction
};

// A top band from the left edge to the middle leg, the leg and a bottom band.
// Direction 1: in at the top left, along the top band, down the leg, out at the right
// of the bottom band; 0: the bottom band alone; others (2 stops the flow): nothing.
class CRightTopFlowEngine : public CFlowEngine {
 public:
  explicit CRightTopFlowEngine(const int32_t* pipeDiameter) : CFlowEngine(1), m_pPipeDiameter(pipeDiameter) {}
  void Reset() override;
  void Step(const VxRect* rect) override;
  std::vector<VxRect> Blocks() const override { return {m_blocks.begin(), m_blocks.end()}; }

 private:
  const int32_t* m_pPipeDiameter;
  std::deque<VxRect> m_blocks;
  // The rails of the blocks follow the rectangle and the diameter: a step on other
  // ones lays the flow out afresh (blocks off every rail would never move).
  bool m_bHasLast = false;
  VxRect m_lastRect;
  int64_t m_lastDiameter = 0;
};

// The static pipe shape in the body colour with a one-pixel black outline.
class CPipeBody {
 public:
  explicit CPipeBody(const int32_t* pipeDiameter) : m_pPipeDiameter(pipeDiameter) {}
  virtual ~CPipeBody() = default;
  // Fills the shape within `rect` and frames it: the shape minus its one-pixel erosion.
  void Paint(QPainter& painter, const VxRect& rect) const;
  // The pipe's pixels within `rect` (also the control's window region).
  QRegion Shape(const VxRect& rect) const { return Outline(rect) & rect.ToQRect(); }

 protected:
  // The shape, clipped no tighter than one pixel around `rect` (so a pipe wider than
  // the rectangle shows no outline along the cut).
  virtual QRegion Outline(const VxRect& rect) const = 0;
  int64_t Diameter() const { return *m_pPipeDiameter; }

 private:
  const int32_t* m_pPipeDiameter;
};

class CHorPipeBody : public CPipeBody {
 public:
  using CPipeBody::CPipeBody;

 protected:
  QRegion Outline(const VxRect& rect) const override;
};

class CVerPipeBody : public CPipeBody {
 public:
  using CPipeBody::CPipeBody;

 protected:
  QRegion Outline(const VxRect& rect) const override;
};

class CLeftTopPipeBody : public CPipeBody {
 public:
  using CPipeBody::CPipeBody;

 protected:
  QRegion Outline(const VxRect& rect) const override;
};

class CRightTopPipeBody : public CPipeBody {
 public:
  using CPipeBody::CPipeBody;

 protected:
  QRegion Outline(const VxRect& rect) const override;
};

// Keeps the controls of a page in place when the page is resized: scale mode grows
// positions and sizes with the page, centre mode keeps the whole set centred at its
// first size. A child may carry constraints (minimum and maximum sizes, fixed edges,
// margins, centre lines), all in pixels of the page's client area. A combo box counts
// with its dropped-down list, as its rectangle holds the list's room.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <bitset>
#include <map>

#include "VxPlatform/WinTypes.h"

namespace WtxPemtic {

enum AnchorFlag : int {
  kMinWidth = 0,
  kMaxWidth = 1,
  kMinHeight = 2,
  kMaxHeight = 3,
  kAspect = 4,  // width at most value x 10^-precision x height
  kLeftMin = 5,
  kLeftMax = 6,
  kTopMin = 7,
  kTopMax = 8,
  kLeftAt = 9,
  kTopAt = 10,
  kRightMargin = 11,
  kBottomMargin = 12,
  kLeftRef = 13,
  kTopRef = 14,
  kRightRef = 15,
  kBottomRef = 16,
  kCentreX = 17,
  kCentreY = 18,
  kAnchorFlags = 19,
};

struct tagAnchorRecord {
  int nPrecision = 3;
  std::bitset<kAnchorFlags> flags;
  std::array<int, kAnchorFlags> values{};
  QRect rcStart;  // empty: taken from the child when it is added

  void Set(int flag, int value) {
    flags.set(flag);
    values[flag] = value;
  }
};

class CAnchorLayout {
 public:
  enum Mode { kScale = 0, kCentre = 1 };
  // Size types of OnSize.
  enum : UINT { kRestored = 0, kMinimized = 1, kMaximized = 2 };

  void SetOwner(QWidget* owner) { m_owner = owner; }
  void SetMode(int mode) { m_nMode = mode; }
  void SetInitialSize(int cx, int cy) { m_initial = QSize(cx, cy); }
  void SetMinSize(int cx, int cy) { m_min = QSize(cx, cy); }
  QSize InitialSize() const { return m_initial; }

  BOOL AddAllChildren();
  // FALSE without owner, for no widget and for a "CGroupLine" child, which never moves.
  BOOL AddChild(QWidget* child, const tagAnchorRecord& record);
  void OnSize(UINT sizeType, int cx, int cy);
  void Relayout(int cx, int cy);

  // The record kept for `child`; null when it has none.
  const tagAnchorRecord* Record(QWidget* child) const;
  // The room a combo box's list takes below it when dropped down: its visible rows and
  // the list's frame; 0 for an empty combo box.
  static int DroppedListHeight(const QComboBox& combo);

  // A page's resize: the first positive size becomes the initial and minimum size,
  // then the layout follows (nothing while the page's window is minimised).
  void PageResized(int cx, int cy);

 private:
  void Scale(int cx, int cy);
  void Centre(int cx, int cy);
  // A combo box's rectangle holds its list too; on screen it keeps its closed height.
  static void Place(QWidget* child, QRect r);

  QPointer<QWidget> m_owner;
  int m_nMode = kScale;
  QSize m_initial{0, 0};
  QSize m_min{0, 0};
  QSize m_last{0, 0};
  std::map<QWidget*, tagAnchorRecord> m_records;
};

}  // namespace WtxPemtic

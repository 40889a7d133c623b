// The header of the sortable list: an arrow in the sorted column, drawn with the
// pens of the classic 3D header (highlight then shadow).
#pragma once

#include <QHeaderView>
#include <QSet>

#include "VxPlatform/WinTypes.h"

class CColumnSortHeader : public QHeaderView {
 public:
  explicit CColumnSortHeader(QWidget* parent = nullptr);

  // Remembers the sorted column and direction, draws that column from now on and
  // repaints.
  void SetSortImage(int nCol, BOOL bAscending);
  int SortedColumn() const { return m_nSortCol; }
  bool Ascending() const { return m_bSortAsc; }

  // The arrow's two strokes for a section rectangle (right edge R, bottom B, o = a
  // quarter of the height): highlight polyline first, then shadow polyline.
  struct Arrow {
    QList<QPoint> highlight, shadow;
  };
  static Arrow ArrowLines(const QRect& section, bool ascending);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int m_nSortCol = -1;
  bool m_bSortAsc = true;
  QSet<int> m_ownerDrawn;
  int m_nPressed = -1;  // the section under a pressed left button
};

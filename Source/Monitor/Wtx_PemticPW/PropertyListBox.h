// The property lists of the status page: each row a parameter's name in a left cell
// and its value with the unit in a right cell, with per-cell colours; the boundary
// between the cells can be dragged. Rows are painted by the list's own delegate.
#pragma once

#include <QListWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VxGUI/Color.h"
#include "VxPlatform/WinTypes.h"

namespace WtxPemtic {

// `text` cut to fit `width`: kept when its extent + 4 fits; else the longest prefix
// whose extent + that of "..." + 4 fits, followed by "..." (the empty prefix at least).
std::string FitListText(const std::string& text, int width, const std::function<int(const std::string&)>& extent);

class CPropertyListBox : public QListWidget {
 public:
  struct Row {
    std::string name, value, unit;
    COLORREF nameBack, valueBack, nameText, valueText;
  };

  explicit CPropertyListBox(QWidget* parent = nullptr);
  ~CPropertyListBox() override;

  // The new row's index; -1 (and a watch line) when the list refuses it.
  int AddString(const std::string& name, const std::string& value, const std::string& unit);
  // A changed value repaints its row.
  void SetValue(int row, const std::string& text);
  void SetNameColors(int row, COLORREF back, COLORREF text);
  void SetValueColors(int row, COLORREF back, COLORREF text);
  const Row* GetRow(int row) const;
  int RowCount() const { return static_cast<int>(m_rows.size()); }

  int Split() const { return m_nSplit; }
  bool Dragging() const { return m_bDragging; }
  static constexpr int kRowHeight = 20;

  // One row into `painter` (the delegate's work).
  void DrawItem(class QPainter& painter, const QRect& rect, int row, bool selected) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class Delegate;
  int ClampSplit(int x) const;

  std::vector<std::unique_ptr<Row>> m_rows;
  mutable int m_nSplit = 0;
  bool m_bDragging = false;
  int m_nDragX = 0;
};

}  // namespace WtxPemtic

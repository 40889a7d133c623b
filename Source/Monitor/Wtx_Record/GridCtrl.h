// The grid the record pages fill to print: cells with draw-text formats, fixed rows and
// columns drawn as headers, sizing to the contents, printing through the prompt's print
// dialog and a print preview. It stays hidden; only its pages are seen.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "VxPlatform/WinTypes.h"

class QPainter;
class QPrinter;
class QPrintPreviewDialog;

// Draw-text formats of a cell, with their Windows values.
enum : UINT {
  DT_LEFT = 0x0000,
  DT_CENTER = 0x0001,
  DT_RIGHT = 0x0002,
  DT_VCENTER = 0x0004,
  DT_BOTTOM = 0x0008,
  DT_WORDBREAK = 0x0010,
  DT_SINGLELINE = 0x0020,
  DT_NOPREFIX = 0x0800,
  DT_END_ELLIPSIS = 0x8000,
};

class CGridCtrl : public QWidget {
 public:
  // A cell's format until one is set.
  static constexpr UINT kDefaultFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

  explicit CGridCtrl(QWidget* parent = nullptr);

  // Removes every cell, row and column (fixed ones included).
  void DeleteAllItems();
  // Cells that a new count adds are empty with the default format.
  void SetRowCount(int nRows);
  void SetColumnCount(int nCols);
  int GetRowCount() const { return int(m_rowHeights.size()); }
  int GetColumnCount() const { return int(m_colWidths.size()); }
  // Leading rows (columns) drawn as headers; the fixed rows head every printed page.
  void SetFixedRowCount(int n = 1);
  void SetFixedColumnCount(int n = 1);
  int GetFixedRowCount() const { return m_nFixedRows; }
  int GetFixedColumnCount() const { return m_nFixedCols; }

  // False for a cell outside the grid.
  bool SetItemText(int nRow, int nCol, const std::string& text);
  bool SetItemFormat(int nRow, int nCol, UINT nFormat);
  std::string GetItemText(int nRow, int nCol) const;
  UINT GetItemFormat(int nRow, int nCol) const;

  // Every column as wide as its widest text, every row as high as its tallest.
  void AutoSize();
  int GetColumnWidth(int nCol) const;
  int GetRowHeight(int nRow) const;
  void SetColumnWidth(int nCol, int width);
  void SetRowHeight(int nRow, int height);

  // The print dialog of the prompt, then every page on the chosen printer. False when
  // the dialog was cancelled or the printer could not start.
  bool Print();
  // A preview of the pages, with its own print command.
  void PrintPreview();
  // Runs the preview dialog (tests replace it); the dialog's exec by default.
  std::function<int(QPrintPreviewDialog&)> runPreview;

  // Prints every page on `printer`: the rows that fit, under the fixed rows, scaled
  // down when the grid is wider than the page. The number of pages; 0 when the
  // printer did not start.
  int PrintPages(QPrinter& printer);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Cell {
    std::string text;
    UINT format = kDefaultFormat;
  };
  Cell* At(int nRow, int nCol);
  const Cell* At(int nRow, int nCol) const;
  void Resize(int nRows, int nCols);
  // Draws the rows [first, last) at the top left of the painter, fixed rows first when
  // `withFixedRows`; returns the height drawn.
  int DrawRows(QPainter& p, int first, int last, bool withFixedRows) const;
  void DrawCell(QPainter& p, const QRect& r, int nRow, int nCol) const;

  std::vector<Cell> m_cells;  // row by row
  std::vector<int> m_rowHeights, m_colWidths;
  int m_nFixedRows = 0, m_nFixedCols = 0;
};

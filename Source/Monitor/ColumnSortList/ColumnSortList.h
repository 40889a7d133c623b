// A report list whose rows each keep a block of their own: copies of the cell texts,
// the caller's 32-bit value and a text and background colour per cell. A click on a
// column header sorts by that column (numbers, dd/mm/yyyy dates and text each in their
// own way); Qt's own sorting stays off.
#pragma once

#include <QTreeWidget>
#include <string>
#include <vector>

#include "VxGUI/Color.h"
#include "VxPlatform/WinTypes.h"

class CColumnSortHeader;

class CColumnSortList : public QTreeWidget {
 public:
  explicit CColumnSortList(QWidget* parent = nullptr);
  ~CColumnSortList() override;

  // "name,width;name,width;..." (a last pair may lack its ';'); TRUE when used up.
  BOOL SetHeadings(const std::string& strSpec);
  // One text per column; the row goes to the top. -1 (and no row) when the number of
  // texts is not the column count.
  template <typename... Texts>
  int AddItem(const char* pszText0, Texts... rest) {
    static_assert((std::is_convertible_v<Texts, const char*> && ...), "every cell is a text");
    return AddRow({pszText0, static_cast<const char*>(rest)...});
  }
  int AddRow(const std::vector<const char*>& texts);
  BOOL SetItemText(int nRow, int nCol, const char* pszText);
  BOOL SetItemData(int nRow, DWORD dwData);
  DWORD GetItemData(int nRow) const;
  BOOL DeleteItem(int nRow);
  BOOL DeleteAllItems();
  // -1 for either colour: the list's default.
  void SetCellColors(int nRow, int nCol, COLORREF crText, COLORREF crBack);
  void SetRowColors(int nRow, int nCols, COLORREF crText, COLORREF crBack);
  BOOL SortColumn(int nCol, BOOL bAscending);

  int GetItemCount() const { return topLevelItemCount(); }
  int ColumnCount() const { return m_nNumCols; }
  std::string GetItemText(int nRow, int nCol) const;
  // The colours a cell is drawn with (selection not applied).
  COLORREF CellTextColor(int nRow, int nCol) const;
  COLORREF CellBackColor(int nRow, int nCol) const;
  // The first selected row, -1 when none.
  int GetSelectedRow() const;
  int SortedColumn() const { return m_nSortCol; }
  bool Ascending() const { return m_bSortAsc; }
  CColumnSortHeader* SortHeader() const { return m_header; }

  // The row order of two texts of the sorted column (A decides the kind): -1, 0, 1.
  static int Compare(const std::string& a, const std::string& b);

  struct RowBlock {
    std::vector<std::string> texts;
    DWORD data = 0;
    std::vector<COLORREF> textColors, backColors;
  };
  // A row's block; null for a row not made by AddItem.
  RowBlock* Block(int nRow) const;

  COLORREF DefaultTextColor() const { return m_crText; }
  COLORREF DefaultBackColor() const { return m_crBack; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  class Delegate;
  void ReadColors();
  void OnHeaderClicked(int nCol);

  CColumnSortHeader* m_header = nullptr;
  int m_nNumCols = 0;
  int m_nSortCol = -1;
  bool m_bSortAsc = true;
  COLORREF m_crText = 0, m_crBack = 0, m_crHighlight = 0, m_crHighlightText = 0;
};

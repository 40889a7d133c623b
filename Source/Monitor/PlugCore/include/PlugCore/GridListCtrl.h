// The plug-ins' tree grid: a report list whose rows form a tree (children indented
// under their parent, shown and hidden by a plus/minus button or a double click), with
// a data record per row holding the texts and colours it is painted with, and a focus
// cell moved by clicks and the left/right keys. The control keeps its own row tree and
// shows the rows on view through a flat model in a QTableView, painted by its own
// delegate. It knows nothing of devices or databases; the pages derive from it.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VxGUI/Color.h"
#include "VxPlatform/WinTypes.h"

namespace plugcore {

inline constexpr COLORREF kNoColour = static_cast<COLORREF>(-1);

// Column formats, as a report list keeps them.
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };

// A row's data record: what its cells show. A column key is the column index minus 1.
class CGridRowData {
 public:
  std::map<int, int> m_controlTypes;  // 1: a drop-down button while the row is selected
  std::map<int, COLORREF> m_cellColours;
  std::map<int, COLORREF> m_textColours;  // used when the control draws cell text colours
  std::map<int, std::unique_ptr<std::vector<std::string>>> m_stringLists;
  std::string m_strText;                // column 0
  std::vector<std::string> m_subTexts;  // element i: column i + 1
  int m_nCheck = 0;
  int m_nImage = -1;
  COLORREF m_crRow = kNoColour;
};

// One row of the tree; owned by the control, owns its data and its children.
class CGridRow {
 public:
  std::vector<std::unique_ptr<CGridRow>> m_children;
  CGridRow* m_pParent = nullptr;
  std::unique_ptr<CGridRowData> m_pData;
  int m_nCollapsed = 0;
  int m_nListIndex = -1;
  int m_nLevel = 1;
  int m_nChildMarker = -1;  // set: the row counts as having children
};

// Where a click landed: the list item (-1: none), its column and the point.
struct GridHit {
  int nItem = -1;
  int nSubItem = -1;
  QPoint pt;
};

// An in-place edit that ended with a text.
struct GridEdit {
  int nItem = -1;
  int nSubItem = 0;
  std::string text;
};

// How a text too wide for its cell is cut.
enum class FitRule {
  Standard,  // kept when width + offset < room; cut until the rest + "..." + offset <= room
  Strict,    // the same test strictly (<) for the cut as well; an empty text is kept
};

// The text drawn in `room` pixels with `offset` pixels of margin; `cut` tells whether
// "..." replaced its end (a cut text is drawn left-aligned). Never below one character.
std::string FitText(const std::string& text, int room, int offset, const std::function<int(const std::string&)>& width,
                    FitRule rule, bool* cut = nullptr);
// The alignment of a cell's text: the column's, unless the text was cut.
Qt::Alignment CellAlignment(int format, bool cut);

class CGridListCtrl : public QTableView {
 public:
  explicit CGridListCtrl(QWidget* parent = nullptr);
  ~CGridListCtrl() override;

  // Makes the list a child of `parent` at `rect`, named by `id`, and runs OnCreateList;
  // FALSE when that answers -1.
  BOOL Create(QWidget* parent, const QRect& rect, UINT id);

  // Rows.
  CGridRow* InsertRootRow(CGridRowData* data = nullptr);
  CGridRow* InsertChildRow(CGridRow* parent, CGridRowData* data = nullptr, BOOL show = FALSE);
  int Expand(CGridRow* row, int index);
  void Collapse(CGridRow* row);
  void HideChildren(CGridRow* row, int first);
  void DeleteRow(CGridRow* row, int index);
  void DeleteAllRows();
  int GetRowIndex(CGridRow* row) const;
  void Reindex();
  CGridRow* GetRowAt(int index) const;
  int GetSelectedIndex() const;
  // Takes the record (the row owns it; the record it replaces is freed) and repaints.
  void SetRowData(CGridRow* row, CGridRowData* data);

  // Names the battery plug-in's list uses.
  CGridRow* CreateRowData(CGridRowData* data = nullptr) { return InsertRootRow(data); }
  CGridRow* NewRowRecord(CGridRow* parent, CGridRowData* data, BOOL update) {
    return InsertChildRow(parent, data, update);
  }
  BOOL IsRowValid(const CGridRow* row) const { return HasChildren(row); }
  int UpdateRowCells(CGridRow* row, int index) { return Expand(row, index); }
  void ResetAllRows() { DeleteAllRows(); }

  // Row accessors.
  BOOL HasChildren(const CGridRow* row) const;
  BOOL IsCollapsed(const CGridRow* row) const { return row && row->m_nCollapsed; }
  void SetCollapsed(CGridRow* row, BOOL collapsed) {
    if (row) row->m_nCollapsed = collapsed ? 1 : 0;
  }
  int GetLevel(const CGridRow* row) const { return row ? row->m_nLevel : 0; }
  void SetLevel(CGridRow* row, int level) {
    if (row) row->m_nLevel = level;
  }
  CGridRow* GetParentRow(const CGridRow* row) const { return row ? row->m_pParent : nullptr; }
  void SetParentRow(CGridRow* row, CGridRow* parent) {
    if (row) row->m_pParent = parent;
  }
  CGridRowData* GetRowData(const CGridRow* row) const { return row ? row->m_pData.get() : nullptr; }
  int GetListIndex(const CGridRow* row) const { return row ? row->m_nListIndex : -1; }
  void SetListIndex(CGridRow* row, int index) {
    if (row) row->m_nListIndex = index;
  }
  BOOL IsRoot(const CGridRow* row) const;
  static BOOL IsChildOf(const CGridRow* ancestor, const CGridRow* row);

  // Columns and list items.
  int InsertColumn(int nCol, const std::string& caption, int format = LVCFMT_LEFT, int width = 100);
  int GetColumnCount() const;
  int GetColumnOrderPos(int subItem) const;
  void MakeColumnVisible(int column);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  std::string GetItemText(int item, int subItem) const;
  BOOL SetItemText(int item, int subItem, const std::string& text);
  BOOL GetCheck(int item) const;
  int GetFocusColumn() const { return m_nFocusColumn; }

  // Extended styles and the image lists the derived class gives.
  void SetGridLines(bool on) { setShowGrid(on); }
  void SetCheckBoxes(bool on) { m_bCheckBoxes = on; }
  void SetEditLabels(bool on);
  void SetSmallImageList(std::vector<QPixmap> images);
  void SetImageSize(int cx, int cy) { m_nImageW = cx, m_nImageH = cy; }
  int ImageWidth() const { return m_nImageW; }
  int ImageHeight() const { return m_nImageH; }
  // The tree list's differences, off by default: the data's text colour per cell, a
  // font of the control's own, the strict cut.
  void SetCellTextColours(bool on) { m_bCellTextColours = on; }
  void SetOwnFont(const QFont& font);
  void SetFitRule(FitRule rule) { m_fitRule = rule; }
  FitRule GetFitRule() const { return m_fitRule; }

  // Geometry the painting and the clicks share (viewport coordinates).
  QRect ExpandButtonRect(int item) const;
  QRect StateImageRect(int item) const;
  int RowHeight() const;

  // Hooks.
  virtual CGridRowData* CopyRowData(CGridRowData* data) {
    (void)data;
    return nullptr;
  }
  virtual int GetRowImage(CGridRow* row) {
    (void)row;
    return 0;
  }
  virtual COLORREF GetFocusCellColour() { return RGB(192, 0, 0); }
  virtual void OnCellEdited(CGridRow* row, const GridEdit& edit);
  virtual void OnCellClick(UINT flags, const QPoint& point, const GridHit& hit) {
    (void)flags, (void)point, (void)hit;
  }
  virtual BOOL CanExpand(CGridRow* row, int index) {
    (void)row, (void)index;
    return TRUE;
  }
  virtual BOOL AfterExpand(CGridRow* row, int index) {
    (void)row, (void)index;
    return TRUE;
  }
  virtual BOOL CanCollapse(CGridRow* row) {
    (void)row;
    return TRUE;
  }
  virtual BOOL AfterCollapse(CGridRow* row) {
    (void)row;
    return TRUE;
  }
  virtual BOOL CanClickRow(const GridHit& hit) {
    (void)hit;
    return TRUE;
  }
  virtual int OnCreateList() { return 0; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  class Model;
  class Delegate;
  friend class Delegate;
  struct Item {
    CGridRow* row = nullptr;
    std::vector<std::string> texts;  // the list's own cell texts
    int image = 0;
    bool checked = false;
  };

  void InsertItem(int index, CGridRow* row);
  void DeleteItem(int index);
  void SelectItem(int index);
  void RepaintItem(int index);
  GridHit HitTest(const QPoint& pt) const;
  // Check box and expand button; true when the button toggled the row.
  bool HitToggle(const GridHit& hit, bool* toggled);
  bool Toggle(CGridRow* row, int index);
  void RemoveFromTree(CGridRow* row);
  bool IsLastSibling(const CGridRow* row) const;
  void ApplyRowHeight();

  std::unique_ptr<Model> m_model;
  Delegate* m_delegate = nullptr;
  std::vector<std::unique_ptr<CGridRow>> m_roots;
  std::vector<Item> m_items;
  struct Column {
    std::string caption;
    int format = LVCFMT_LEFT;
  };
  std::vector<Column> m_columns;
  std::vector<QPixmap> m_images;
  int m_nFocusColumn = 0;
  int m_nImageW = 0;
  int m_nImageH = 0;
  bool m_bCheckBoxes = false;
  bool m_bCellTextColours = false;
  bool m_bOwnFont = false;
  QFont m_ownFont;
  FitRule m_fitRule = FitRule::Standard;
};

}  // namespace plugcore

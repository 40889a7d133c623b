// View 1 of the battery window: one icon per cell of the selected group (unknown,
// normal, failure, voltage low, bad), the group's seven figures, a legend, and an HTML
// tooltip per cell with its voltage, current, temperature and status flags.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QTime>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "BatteryPages.h"

class CPPToolTip;

namespace WtxBattery {

struct tagCELLINFO {
  int nItem = -1;  // row in the list; -1: none
  int nImage = 0;
  float fVoltage = 0, fCurrent = 0, fTemperature = 0;
  int nCurStatus = 0, nTempStatus = 0, nVolLow = 0, nVolStatus = 0, nBad = 0;
  int nNetStatus = 1;  // no report yet: offline
  int nCurDirection = 0;
};

// Where a parameter lands: a cell (1..128) and its field or flag; cell 0: no cell.
struct CellTarget {
  int cell = 0;
  int index = 0;  // analogue: 0 voltage, 1 current, 2 temperature; status: flag 0..7
};
CellTarget AnalogueCell(int p);
CellTarget StatusCell(int p);
// The icon of a record: 0 unknown, 1 normal, 2 failure, 3 voltage low, 4 bad.
int CellIcon(const tagCELLINFO& cell);

class CBatStatusDlg : public CBatteryPage {
 public:
  CBatStatusDlg(QWidget* parent, const plugcore::CScaleTable* scales);
  ~CBatStatusDlg() override;

  QWidget* GetWnd() { return this; }
  void SetDevice(int nUserID, int nDevID, const std::string& strName, const DWORD* pParamBits, const int* pGroupNo);
  void SetCellRange(int nFirstCell, int nEndCell);
  void SetData(int nParamID, const CVxkData& data);
  void UpdateShowMask();
  // The cell's tooltip lines; empty without a record. `pIconID` gets the icon of
  // the current direction when that line is shown.
  std::string GetCellHtml(int c, int* pIconID);
  // The whole tooltip of a cell at a local time.
  std::string CellTooltipHtml(int c, const QTime& t);
  float GetFactor(int p) const { return m_scales ? m_scales->Factor(p) : 1.0f; }
  void SetClock(std::function<QTime()> now) { m_now = std::move(now); }

  // What the tests read.
  int m_nShowMask = 0;
  QListWidget* List() const { return m_list; }
  QString Text(UINT id) const;
  bool Cell(int c, tagCELLINFO* out);
  // Row index of each cell, in row order.
  std::vector<int> RowCells() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetCellValue(int p, const CVxkData& data);
  void SetCellStatus(int p, const CVxkData& data);
  int ShowCell(tagCELLINFO& rec, int c);
  void FillCells();
  void ClearCells();
  void SetText(UINT id, const std::string& text);
  int GroupNo() const { return m_pGroupNo ? *m_pGroupNo : 0; }

  const plugcore::CScaleTable* m_scales;
  const DWORD* m_pParamBits = nullptr;
  int m_nDevID = -1;
  int m_nFirst = 0, m_nEnd = 0;
  QListWidget* m_list = nullptr;
  std::map<UINT, QLabel*> m_labels;
  CPPToolTip* m_tooltip = nullptr;
  std::map<int, tagCELLINFO> m_cells;
  std::recursive_mutex m_lock;
  std::string m_strName;
  int m_nUserID = 0;
  const int* m_pGroupNo = nullptr;
  std::function<QTime()> m_now;
  std::string m_total, m_voltage, m_current, m_unusual, m_damaged, m_low, m_offline, m_group;
};

}  // namespace WtxBattery

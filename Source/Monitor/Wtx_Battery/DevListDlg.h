// View 3 of the battery window: the signals of the selected group as a tree (group,
// its sections, their parameters) with live values, units and memos.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "BatteryPages.h"
#include "PlugCore/GridListCtrl.h"

namespace WtxBattery {

struct tagLISTPARAM {
  int ls_type = 0;
  int ab_t_id = 0;
  int p_id = 0;
  int p_cmdup = 0;
  float p_adjustk = 1.0f;
  std::string p_fielddesc, p_unit, p_memo;
};

class CUPSListCtrl : public plugcore::CGridListCtrl {
 public:
  CUPSListCtrl() = default;

  int OnCreateList() override;
  void Init(CVxDB* pDB, int nTypeID);
  void QueryParams(int nTypeID);
  void FilterParams();
  void SetParamBits(const DWORD* pParamBits);
  void ShowGroup(int nGroupNo, int nFirstCell, int nEndCell) { InitializeGrid(m_nTypeID, nGroupNo, nFirstCell, nEndCell); }
  void InitializeGrid(int nTypeID, int nGroupNo, int nFirstCell, int nEndCell);
  void SetRealData(const CVxkData* pData);
  void SetCellText(UINT nKey, const std::string& strText, int nColor);
  // The status word of an integer value; `*pColor` 1 normal, 2 alarm.
  static void GetSignalText(UINT nParamID, float fValue, std::string& strText, int* pColor);
  float GetFactor(UINT nParamID, UINT nKind) const;
  int GetRowImage(plugcore::CGridRow* row) override { return GetIcon(row); }
  int GetIcon(plugcore::CGridRow* row);

  // What the tests read.
  const std::vector<tagLISTPARAM>& Present() const { return m_present; }
  plugcore::CGridRow* RowOf(UINT key) const;

 private:
  CVxDB* m_pDB = nullptr;
  int m_nTypeID = 0;
  std::vector<tagLISTPARAM> m_params;
  std::vector<tagLISTPARAM> m_present;
  const DWORD* m_pParamBits = nullptr;
  std::map<UINT, plugcore::CGridRow*> m_rows;
};

class CDevListDlg : public CBatteryPage {
 public:
  CDevListDlg(QWidget* parent, CVxDB* db);
  void SetDB(CVxDB* db) { m_pDB = db; }
  BOOL CreateListDialog(int nTypeID);
  void SetParamBits(const DWORD* pParamBits);
  void ShowGroup(int nGroup, int nFirst, int nEnd);
  void SetData(int nParaId, const CVxkData* value);
  CUPSListCtrl* List() const { return m_list; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CVxDB* m_pDB;
  CUPSListCtrl* m_list = nullptr;
};

}  // namespace WtxBattery

// The four pages of the battery window, as the window drives them. Each page is a
// white child of the window, created hidden; ShowPage(5) shows it, ShowPage(0) hides.
#pragma once

#include <QWidget>
#include <string>

#include "PlugCore/Presence.h"
#include "VxData.h"

class CVxDB;

namespace WtxBattery {

// The watch module of every line of this library.
inline constexpr const char* kModule = "Wtx_Battery.dll";

class CBatteryPage : public QWidget {
 public:
  explicit CBatteryPage(QWidget* parent, const char* name);
  void ShowPage(int nCmdShow) { setVisible(nCmdShow == 5); }
};

// View 2: the group's total voltage and current over time.
class CDevCurveDlg : public CBatteryPage {
 public:
  CDevCurveDlg(QWidget* parent, const plugcore::CScaleTable* scales) : CBatteryPage(parent, "3024"), m_scales(scales) {}
  virtual void SetDevice(int nUserID, int nDevID, int nReserved, const DWORD* pParamBits) {
    (void)nUserID, (void)nReserved;
    m_nDevID = nDevID;
    m_pParamBits = pParamBits;
  }
  virtual void SelectGroup(int nGroup) { m_nGroup = nGroup; }
  virtual void SetData(int nParaId, const CVxkData& value) { (void)nParaId, (void)value; }

 protected:
  const plugcore::CScaleTable* m_scales;
  const DWORD* m_pParamBits = nullptr;
  int m_nDevID = 0;
  int m_nGroup = 1;
};

// View 3: the signal list of the selected group.
class CDevListDlg : public CBatteryPage {
 public:
  CDevListDlg(QWidget* parent, CVxDB* db) : CBatteryPage(parent, "16013"), m_pDB(db) {}
  virtual BOOL CreateListDialog(int nTypeID) {
    m_nTypeID = nTypeID;
    return TRUE;
  }
  virtual void SetParamBits(const DWORD* pParamBits) { m_pParamBits = pParamBits; }
  virtual void ShowGroup(int nGroup, int nFirst, int nEnd) { (void)nGroup, (void)nFirst, (void)nEnd; }
  virtual void SetData(int nParaId, const CVxkData* value) { (void)nParaId, (void)value; }

 protected:
  CVxDB* m_pDB;
  const DWORD* m_pParamBits = nullptr;
  int m_nTypeID = 0;
};

}  // namespace WtxBattery

#include "BatStatusDlg.h"
#include "DevInfoDlg.h"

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
#include "DevCurveDlg.h"
#include "DevInfoDlg.h"

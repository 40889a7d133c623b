// The column filter of the history record page: the parameters of the listed history
// type that the device reports, to be ticked; OK gives the chosen ones in list order.
#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "HistoryRecords.h"
#include "VxPlatform/WinTypes.h"

class CVxDB;
class QTreeWidget;

class CHistoryFilterDlg : public QDialog {
 public:
  enum : int { IDD = 164, IDC_LIST_PARAM = 1001, IDC_GROUP = 14008, IDC_CHOOSE_ALL = 14039, IDC_CANCEL_ALL = 14040 };

  explicit CHistoryFilterDlg(QWidget* pParent = nullptr);
  ~CHistoryFilterDlg() override;

  // nSel: the item data of the page's combo entry (-1 for a signal-board entry). The
  // pointers belong to the page and must live while the dialog runs.
  void SetInfo(CVxDB* pDB, int nDevID, int nDevTypeID, const int* pPresence, int nPresenceFlag, int nSel,
               int nSignalExe, const std::map<int, std::string>* pSignalNames);

  BOOL OnInitDialog();
  void OnChooseAll();
  void OnCancelAll();
  void OnOK();
  int exec() override;

  const std::vector<tag_filter_field>& Chosen() const { return m_chosen; }
  QTreeWidget* ParamList() const { return m_list; }

 private:
  QTreeWidget* m_list = nullptr;
  std::vector<tag_filter_field> m_chosen;
  int m_nSel = 0;
  int m_nPresenceFlag = 0;
  CVxDB* m_pDB = nullptr;
  int m_nDevID = 0;
  int m_nDevTypeID = 0;
  const int* m_pPresence = nullptr;
  int m_nSignalExe = 0;
  const std::map<int, std::string>* m_pSignalNames = nullptr;
  bool m_bInit = false;
};

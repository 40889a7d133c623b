// The environment page (view 5): on the left the signal collecting board's rows (the
// environment device's connection, the analogue inputs, the alarm inputs with their
// state texts), on the right the environment monitor's measurements. The tables are
// read under the plug-in's own device type, whatever the shown device's type.
#pragma once

#include <QTreeWidget>
#include <map>
#include <string>

#include "ColumnSortList.h"
#include "UpsPages.h"

class QGroupBox;

namespace WtxUps {

class CDevEnviDlg : public CEnviPageBase {
 public:
  CDevEnviDlg(QWidget* parent, const PageContext& ctx);

  void SetDevice(int nDevID, const DWORD* pPresence) override;
  void OnDeviceData(int nParaId, const CVxkData& value) override;
  void ShowPage(int nCmdShow) override;
  void InitListRow(int nDevID, const DWORD* pPresence);

  // 10 in the three-phase plug-in, 1 in the single-phase one.
  int TypeConstant() const { return m_nType; }
  CColumnSortList* BoardList() const { return m_pBoard; }
  QTreeWidget* EnviList() const { return m_pEnvi; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  struct StateTexts {
    std::string name, warn, cancel;
  };
  void LayOut();
  const char* Module() const;
  int BoardRow(int p) const;
  int EnviRow(int p) const;

  CVxDB* m_pDB = nullptr;
  Variant m_variant;
  int m_nType = 10;
  int m_nDevID = 0;
  const DWORD* m_pPresence = nullptr;
  bool m_bInit = false;
  QGroupBox* m_pBoardBox = nullptr;
  QGroupBox* m_pEnviBox = nullptr;
  CColumnSortList* m_pBoard = nullptr;
  QTreeWidget* m_pEnvi = nullptr;
  std::map<int, StateTexts> m_states;
};

}  // namespace WtxUps

// The four pages of the diagram plug-in.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "AnchorLayout.h"
#include "Controls.h"
#include "PlugCore/GridListCtrl.h"
#include "PlugCore/StatusRows.h"
#include "PropertyListBox.h"
#include "VxData.h"

class CStrip;
class CVxDB;

namespace WtxPemtic {

class CPlugDlg;

// Pages in dialog units of Tahoma 9.
QRect DlgRect(int x, int y, int cx, int cy);
// Bitmap `id` of the plug-in's resources; null when it has none.
QPixmap ResourceBitmap(UINT id);

class CDiagramStatusDlg : public QWidget {
 public:
  CDiagramStatusDlg(QWidget* parent, CPlugDlg* plug);
  ~CDiagramStatusDlg() override;
  void Clear();
  void OnData(const CVxkData& data);

  int PowerState() const { return m_nPowerState; }
  CPropertyListBox* List(int n) const { return m_lists[n]; }
  // Row of key (kind << 16) | code in list n; -1 when none.
  int Row(int n, UINT key) const;
  long LampPicture(int lampId) const;
  long StatePicture() const { return m_state.GetBitmap(); }
  std::string BatteryText() const { return m_battery.GetSecondText(); }
  std::string LoadText() const { return m_load.GetSecondText(); }
  long FlowType(int pipe) const;
  bool EnvironmentShown(int ledId) const;
  std::string EnvironmentText(int ledId) const;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  struct Lamp {
    int id, caption;
    const char* text;
    std::vector<int> codes;
    CFlipImageCtrl ctl;
  };
  struct Env {
    int led, caption, unit, code;
    const char* text;
    CNumLEDCtrl ctl;
    QLabel* captionLabel = nullptr;
    QLabel* unitLabel = nullptr;
  };
  void TranslateTexts();
  void FitCaptions();
  void DockLists();
  void LoadList(int n);
  void ShowEnvironment();
  void SetListValue(const CVxkData& d);
  void SetAlarmLamp(const CVxkData& d);
  void SetEnvironmentValue(const CVxkData& d);
  void SetPercentage(const CVxkData& d);
  void UpdatePowerState(const CVxkData& d);
  void StorePowerValue(UINT code, short value);
  int SelectPowerState(UINT justReceived) const;
  void ApplyPowerState();
  QLabel* Static(int id, const char* text, const QRect& r);

  CPlugDlg* m_plug;
  CAnchorLayout m_anchor;
  std::array<CPropertyListBox*, 4> m_lists{};
  std::array<CArrowCtrl, 4> m_arrows;
  std::array<std::map<UINT, int>, 4> m_rowMaps;
  CLeftTopPipeFlow m_pipeLeft;
  CRightTopPipeFlow m_pipeRight;
  CVerPipeFlow m_pipeVer;
  CFlipImageCtrl m_state;
  CUpsBatteryCtrl m_battery;
  CUpsGenericCtrl m_load;
  std::vector<CControlHandle*> m_static;  // boxes and legend lamps without a role
  std::vector<std::unique_ptr<CControlHandle>> m_owned;
  std::vector<std::unique_ptr<Lamp>> m_lamps;
  std::vector<std::unique_ptr<Env>> m_env;
  std::map<int, QLabel*> m_statics;
  std::map<QLabel*, int> m_captionLimits;  // lamp caption -> x of the next lamp less 1 px; -1 last of its row
  int m_nPowerState = 3;
  std::map<UINT, std::pair<int, short>> m_powerValues;  // code -> priority, last value
  std::map<UINT, int> m_stateMap;
};

class CDiagramCurveDlg : public QWidget {
 public:
  CDiagramCurveDlg(QWidget* parent, CPlugDlg* plug);
  ~CDiagramCurveDlg() override;
  void Clear();
  void OnData(const CVxkData& data);
  void OnTick();
  bool NoData() const { return m_bNoData; }
  double TraceValue(int t) const { return m_values[t]; }
  CStrip* Chart() const { return m_pChart; }
  // Local time "%H:%M:%S" of the labels; tests give their own.
  std::function<std::string()> clock;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void SetLegendTexts();
  void InitChart();
  void AddSample(int t);

  CPlugDlg* m_plug;
  CAnchorLayout m_anchor;
  CStrip* m_pChart = nullptr;
  std::array<CKeyPanel, 9> m_legends;
  std::array<double, 9> m_values{};
  int m_nLabelCount = 0;
  bool m_bFirstLabel = false;
  bool m_bNoData = true;
  std::map<UINT, short> m_states;
  QTimer m_timer;
};

// The tree list of the list page: the grid list with the tree list's cell text
// colours, Tahoma and the strict cut.
using CTreeListItem = plugcore::CGridRow;
using CTreeListItemInfo = plugcore::CGridRowData;

class CTreeListCtrl : public plugcore::CGridListCtrl {
 public:
  explicit CTreeListCtrl(QWidget* parent = nullptr);
  CTreeListItem* InsertRootItem(CTreeListItemInfo* info = nullptr) { return InsertRootRow(info); }
  CTreeListItem* InsertItem(CTreeListItem* parent, CTreeListItemInfo* info = nullptr, BOOL show = FALSE) {
    return InsertChildRow(parent, info, show);
  }
  int GetCurIndex(CTreeListItem* item) const { return GetRowIndex(item); }
};

class CDevListCtrl : public CTreeListCtrl {
 public:
  explicit CDevListCtrl(QWidget* parent = nullptr);
  int OnCreateList() override;
  int GetRowImage(CTreeListItem* row) override { return GetItemImage(row); }
  int GetItemImage(CTreeListItem* row);
  BOOL Load(CVxDB* db, int nTypeID);
  void Clear();
  void ClearRow(CTreeListItem* row);
  void SetValue(CVxDB* db, int nTypeID, const CVxkData& data, CPlugDlg* plug);
  CTreeListItem* RowOf(UINT key) const;
  CTreeListItem* Root() const { return m_root; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::map<UINT, CTreeListItem*> m_rows;
  plugcore::CStatusRows m_status;
  CTreeListItem* m_root = nullptr;
};

class CDiagramListDlg : public QWidget {
 public:
  CDiagramListDlg(QWidget* parent, CPlugDlg* plug);
  void Clear();
  void OnData(const CVxkData& data);
  CDevListCtrl* ListCtrl() const { return m_pList; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  CPlugDlg* m_plug;
  CDevListCtrl* m_pList = nullptr;
};

class CDiagramInfoDlg : public QWidget {
 public:
  CDiagramInfoDlg(QWidget* parent, CPlugDlg* plug);
  void Fill(const CPlugDlg& plug);
  void SetAddress(const std::string& text);
  QString FieldText(int id) const;
  QLineEdit* Field(int id) const;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void TranslateLabels();
  CAnchorLayout m_anchor;
  std::map<int, QLineEdit*> m_fields;
  QTextEdit* m_memo = nullptr;
  std::map<int, QLabel*> m_labels;
};

}  // namespace WtxPemtic

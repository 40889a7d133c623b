// The alarm definition page of the configuration dialog: the definitions of one device
// type, switched on and off by their check boxes and edited one at a time. Every
// change is written at once and announced on the dialog's engine.
#pragma once

#include <QWidget>
#include <string>

#include "VxPlatform/WinTypes.h"
#include "WtxPageKit/SendNotice.h"

class CVxDB;
class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

class CWarnDefinePage : public QWidget {
 public:
  enum : int {
    IDD = 24014,
    IDC_BUTTON_MODIFY = 24050,
    IDC_BUTTON_DESC = 24051,
    IDC_LIST = 24116,
    IDC_COMBO_TYPE = 24129,
  };
  // Row roles beside the item data of column 0: the definition's level.
  enum : int { kLevelRole = 0x0102 };
  // Item data: bits 15..0 wd_index, 16 wd_continue, 17 wd_programenable, 18
  // wd_cancelproenable.
  enum : DWORD { FLAG_CONTINUE = 1u << 16, FLAG_PROGRAM = 1u << 17, FLAG_CANCELPROGRAM = 1u << 18 };

  explicit CWarnDefinePage(QWidget* pParent = nullptr);

  CVxDB* m_pDB = nullptr;                      // the dialog's; not owned
  wtxkit::NoticeEngine* m_pSentMsg = nullptr;  // the dialog's; not owned
  int m_nShowType = 0;
  std::string m_strLevel[10];

  BOOL OnInitDialog();
  void OnSelchangeType();
  // A click on row's check box: the row and every other selected row take the
  // opposite of the row's state before the click.
  void OnClickCheck(int row, bool stateBefore);
  void OnModify();
  void OnModifyDesc();
  void LoadDefines(int nType);
  // Writes wd_enable of the row; true when stored and announced.
  bool WriteEnable(QTreeWidgetItem* item, bool enable);

  // Where the row's check box is drawn, in the list's viewport.
  QRect CheckBoxRect(int row) const;
  QTreeWidget* List() const { return m_list; }
  QComboBox* TypeCombo() const { return m_type; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int CheckBoxRow(const QPoint& pos) const;
  QComboBox* m_type = nullptr;
  QTreeWidget* m_list = nullptr;
  int m_nPressRow = -1;
};

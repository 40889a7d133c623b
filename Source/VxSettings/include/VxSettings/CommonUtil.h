// Small stateless helpers the programs share: the program folder, list and address
// widgets, and the system log.
//
// The widget helpers take Qt widgets and live in the library VxSettingsQt (which links
// VxGUI for the address control); programs without a user interface link VxSettings
// alone and never pull in Qt.
#pragma once

#include <cstdint>
#include <string>

#include "VxPlatform/SystemTime.h"
#include "VxPlatform/WinTypes.h"

class CIPAddressCtrl;
class CVxDB;
class QAbstractItemView;
class QLineEdit;
class QListWidget;
class QTreeWidget;

class CCommonUtil {
 public:
  // Where InsertRow keeps a row's item data and its image number (column 0; the
  // values of Qt::UserRole and the role after it).
  enum : int { kItemDataRole = 0x0100, kItemImageRole = 0x0101 };

  CCommonUtil() = default;
  virtual ~CCommonUtil() = default;

  // The running program's folder with its trailing '/'; empty when unknown.
  std::string GetAppPath();
  // The same folder, as the page libraries name it.
  std::string GetAppDir();

  // Index of the first selected row, -1 when none is selected.
  int GetSelectedItem(QTreeWidget* pList);
  int GetSelectedItem(QListWidget* pList);
  // The lowest selected top-level row of any list or tree view, -1 when none.
  int GetFirstSelected(QAbstractItemView* pList);
  // Inserts a row at nPos (negative or past the end: appended) with texts[0] to
  // texts[nColumns - 1]; the row keeps dwData as its item data (lParam is replaced by
  // it) and nImage as its image number. Returns the row's index, -1 without a list.
  int InsertRow(QTreeWidget* pList, int nColumns, const std::string* texts, DWORD dwData, intptr_t lParam, int nPos,
                int nImage);
  // The same on an icon list: texts[0] is the item's text (a list has one column).
  int InsertRow(QListWidget* pList, int nColumns, const std::string* texts, DWORD dwData, intptr_t lParam, int nPos,
                int nImage);
  // Removes every row and column, then sets nColumns left-aligned columns.
  BOOL SetColumns(QTreeWidget* pList, int nColumns, const int* widths, const std::string* captions);
  // Shows a dotted address, each of its four numbers cut to 8 bits.
  void SetIPAddress(QLineEdit* pCtrl, const std::string& strIP);
  void SetIPAddress(CIPAddressCtrl* pCtrl, const std::string& strIP);
  void SetIPText(const char* pszIP, CIPAddressCtrl* pCtrl);
  // The control's address as "%d.%d.%d.%d"; strIP is left as it was when all four
  // fields read 0 (0.0.0.0 or blank).
  void GetIPText(CIPAddressCtrl* pCtrl, std::string& strIP);

  // A record time as the lists show it: "%d-%d-%d %d:%d:%d", no leading zeros.
  std::string FormatSysTime(const SYSTEMTIME& st);

  // The four numbers of a dotted address: the parts between the first three dots,
  // each read as a leading decimal number and cut to 8 bits; missing parts are 0.
  static void ParseIP(const std::string& strIP, BYTE* b1, BYTE* b2, BYTE* b3, BYTE* b4);

  // One row of t_systemlog at the current local time (or `now`), the memo escaped.
  // The result of CVxDB::ExecuteSQL; 0 without a database.
  int AddSystemLog(CVxDB* pDB, int nObjectID, int nUserID, const char* lpMemo);
  int AddSystemLog(CVxDB* pDB, int nObjectID, int nUserID, const char* lpMemo, const SYSTEMTIME& now);
};

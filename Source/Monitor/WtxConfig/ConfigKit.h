// What the configuration dialog and its pages share: translated texts, controls named
// by their template ids and placed in dialog units, the database failure report, the
// notices on the dialog's engine and the settings file's text reads.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "VxData.h"
#include "VxGUI/DialogUnits.h"
#include "WtxPageKit/SendNotice.h"

class CVxDB;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace wtxconfig {

std::string Tr(const char* text);
QString QTr(const char* text);
QString Q(const std::string& text);
std::string S(const QString& text);

template <class W>
W* Named(int id, W* w) {
  w->setObjectName(QString::number(id));
  return w;
}
// The child named by its template id, null when there is none.
template <class W = QWidget>
W* Ctrl(const QWidget* parent, int id) {
  return parent->findChild<W*>(QString::number(id));
}
void SetCtrlText(const QWidget* parent, int id, const char* key);
void EnableCtrl(const QWidget* parent, int id, bool enable);

// Controls of a template placed in its dialog units ("宋体", 9 points).
class CTemplate {
 public:
  explicit CTemplate(QWidget* owner);
  vxgui::CDialogUnits& Units() { return m_du; }
  void Size(int cx, int cy);
  template <class W>
  W* Place(W* w, int id, int x, int y, int cx, int cy) {
    if (id) Named(id, w);
    w->setGeometry(m_du.Rect(x, y, cx, cy));
    return w;
  }
  QLabel* Label(int id, const char* text, int x, int y, int cx, int cy = 8);
  QGroupBox* Group(int id, const char* text, int x, int y, int cx, int cy);
  QCheckBox* Check(int id, const char* text, int x, int y, int cx, int cy = 10);
  QRadioButton* Radio(int id, const char* text, int x, int y, int cx, int cy = 10);
  QLineEdit* Edit(int id, int x, int y, int cx, int cy = 12);
  QComboBox* Combo(int id, int x, int y, int cx, int cy = 12);
  QPushButton* Button(int id, const char* text, int x, int y, int cx = 50, int cy = 14);
  QTreeWidget* List(int id, int x, int y, int cx, int cy);

 private:
  QWidget* m_owner;
  vxgui::CDialogUnits m_du;
};

// A list of the report style: full-row selection, grid lines, no tree decoration.
void StyleReportList(QTreeWidget* list);

// Runs a query; true when it ran and has a first row, the cursor on it.
bool OpenRows(CVxDB* db, const char* sql);

// A failed statement: "ExecuteSQL %s -------------->fail!" in the trace and a box.
void ReportSqlFailure(const std::string& statement);
// The statement in the trace at level 0, as run.
void TraceStatement(const std::string& statement);

// Device 0, kind 0xF: the ids of every notice of the dialog and its pages.
constexpr UINT NoticeId(UINT code) { return VxMakeDataID(0, DATA_KIND_SYSTEM, code); }
// Sends on the dialog's engine; false without one or when every try failed.
bool SendGroup(wtxkit::NoticeEngine* engine, const CVxkDataGroup& group);

// Runs a modal dialog of the pages (tests install a runner that answers it).
using ModalRunner = std::function<int(QDialog&)>;
int RunModal(QDialog& dlg);
void SetModalRunner(ModalRunner runner);

// Spaces cut at both ends (what the dialogs trim of typed names and numbers).
std::string TrimSpaces(const std::string& text);
// Characters of a UTF-8 text.
size_t CharCount(std::string_view text);
// At most `maxChars` characters of `text`, never splitting a UTF-8 sequence.
std::string CutChars(std::string_view text, size_t maxChars);
// A settings text as read into a buffer of `bufferSize` bytes: bufferSize - 1
// characters at most.
std::string ReadIniText(const std::string& file, const char* section, const char* key, size_t bufferSize);

}  // namespace wtxconfig

// What the management operations and their dialogs share: translated texts, controls
// named by their template ids and placed in dialog units, text limits, the modal run
// that tests answer, and the database helpers.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "VxGUI/DialogUnits.h"

class CVxDB;

namespace wtxdevmgn {

std::string Tr(const char* text);
QString QTr(const char* text);
inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }

// Blanks cut at both ends.
std::string Trim(const std::string& text);
// Characters of a UTF-8 text.
size_t CharCount(std::string_view text);

// Names and area texts count characters, the verify code bytes (the adapter packet's
// password field).
inline constexpr size_t kMaxName = 64;
inline constexpr size_t kMaxVerifyCode = 16;

// A child placed in dialog units of the templates' font and named by its id.
class CPlacer {
 public:
  explicit CPlacer(QWidget* owner);
  template <class W>
  W* Place(W* w, int id, int x, int y, int cx, int cy) {
    if (id) w->setObjectName(QString::number(id));
    w->setGeometry(m_du.Rect(x, y, cx, cy));
    return w;
  }
  const vxgui::CDialogUnits& Units() const { return m_du; }

 private:
  vxgui::CDialogUnits m_du;
};

template <class W = QWidget>
W* Ctrl(const QWidget* parent, int id) {
  return parent->findChild<W*>(QString::number(id));
}

// Runs a modal dialog; tests install a runner that answers it.
using ModalRunner = std::function<int(QDialog&)>;
int RunModal(QDialog& dlg);
void SetModalRunner(ModalRunner runner);

// The too-long box: caption "system information", exclamation icon.
void RefuseTooLong(const char* key);
// A plain box with the program's caption.
void Refuse(const char* key);

// Runs a query; true when it ran (the cursor on the first row, if any).
bool OpenQuery(CVxDB* db, const std::string& sql);
// The trace line and box of a failed statement (its text, never the bound values).
void ReportSqlFailure(const std::string& statement);

// The lowest free area number of 3001..4095 (3000 is the root even when its row is
// missing); 0 when none is free or the read failed (*failed set).
int FreeAreaNumber(CVxDB* db, bool* failed);
// Inserts the area row; the result of ExecuteSQL.
int InsertArea(CVxDB* db, int id, const std::string& name, const std::string& memo, bool withMemo);

// The settings files of the program folder.
std::string ProgramFile(const char* name);

// The verify code as it travels on the channel: protected, never in clear; empty when
// it cannot be protected.
std::string ProtectedVerifyCode(const std::string& code);

}  // namespace wtxdevmgn

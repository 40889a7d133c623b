#include "DevMgnKit.h"

#include "VxDB.h"
#include "VxGUI/Prompt.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxSecret/VxSecret.h"
#include "VxSettings/WriteTrace.h"
#include "VxTranslate/VxTranslate.h"

namespace wtxdevmgn {

std::string Tr(const char* text) { return GetTranslateText(text); }
QString QTr(const char* text) { return QString::fromUtf8(GetTranslateText(text)); }

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t b = text.find_first_not_of(blanks);
  if (b == std::string::npos) return {};
  return text.substr(b, text.find_last_not_of(blanks) - b + 1);
}

size_t CharCount(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

CPlacer::CPlacer(QWidget* owner) : m_du(vxgui::CDialogUnits::TemplateFont("宋体", 9)) {
  owner->setFont(vxgui::CDialogUnits::TemplateFont("宋体", 9));
}

namespace {
ModalRunner& Runner() {
  static ModalRunner runner;
  return runner;
}
}  // namespace

int RunModal(QDialog& dlg) { return Runner() ? Runner()(dlg) : dlg.exec(); }
void SetModalRunner(ModalRunner runner) { Runner() = std::move(runner); }

void RefuseTooLong(const char* key) {
  vxgui::MessageBox(Tr(key), Tr("system information").c_str(), MB_ICONEXCLAMATION);
}
void Refuse(const char* key) { vxgui::MessageBox(Tr(key)); }

bool OpenQuery(CVxDB* db, const std::string& sql) { return db && db->Open(sql.c_str()); }

void ReportSqlFailure(const std::string& statement) {
  WriteTrace(0, "ExecuteSQL %s -------------->fail!\r\n", statement.c_str());
  vxgui::MessageBox("ExecuteSQL " + statement + " -------------->fail!");
}

int FreeAreaNumber(CVxDB* db, bool* failed) {
  const std::string sql = "select a_id from t_area where a_id>3000 and a_id<4096 order by a_id";
  *failed = !OpenQuery(db, sql);
  if (*failed) {
    WriteTrace(0, "%s---------------->fail\r\n", sql.c_str());
    return 0;
  }
  int next = 3001;
  const int count = db->GetRecordCount();
  if (count > 0 && db->MoveFirst())
    for (int i = 0; i < count && !db->IsEof(); ++i, db->MoveNext()) {
      const int id = db->GetIntValue("a_id");
      if (id == next) ++next;
      else if (id > next) break;
    }
  return next <= 4095 ? next : 0;
}

int InsertArea(CVxDB* db, int id, const std::string& name, const std::string& memo, bool withMemo) {
  const std::string sql = withMemo ? "insert into t_area (a_id,a_name,a_memo) values (?,?,?)"
                                   : "insert into t_area (a_id,a_name) values (?,?)";
  std::vector<std::string> values{std::to_string(id), name};
  if (withMemo) values.push_back(memo);
  const int result = db ? db->ExecuteSQL(sql.c_str(), values) : 0;
  if (!result) WriteTrace(0, "ExecuteSQL %s -------------->fail!\r\n", sql.c_str());
  return result;
}

std::string ProgramFile(const char* name) { return vxp::ProgramFolder() + name; }

std::string ProtectedVerifyCode(const std::string& code) {
  if (code.empty()) return code;
  std::string error;
  if (std::optional<std::string> sealed = ProtectSecret(code, &error)) return *sealed;
  WriteTrace(0, "the verify code cannot be protected (%s); announced empty\r\n", error.c_str());
  return {};
}

}  // namespace wtxdevmgn

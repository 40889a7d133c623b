#include "VxDB.h"

#include <charconv>
#include <cmath>
#include <new>

#include "DbText.h"
#include "VxAPI.h"
#include "VxAdoEx.h"
#include "VxMySqlEx.h"
#include "SuiteDatabase.h"
#include "VxPlatform/Profile.h"

using vxdb::Log;

namespace {

const char* Name(const char* field) { return field ? field : ""; }

const SYSTEMTIME kDefaultDate = vxdb::MakeDate(2000, 1, 1);

}  // namespace

CVxDB::CVxDB() {
  try {
    m_pVxAdoEx = std::make_unique<CVxAdoEx>();
  } catch (const std::bad_alloc&) {
    VX_WATCH_ERROR(vxdb::kModule, "m_pVxAdoEx");
    Log(WATCH_ERROR, "初始化ADO数据库操作组件失败");
  }
  try {
    m_pVxMySqlEx = std::make_unique<CVxMySqlEx>();
  } catch (const std::bad_alloc&) {
    VX_WATCH_ERROR(vxdb::kModule, "m_pVxMySqlEx");
    Log(WATCH_ERROR, "初始化MySql数据库操作组件失败");
  }
}

CVxDB::~CVxDB() = default;

// Before a call reaches the back-end of the current type.
bool CVxDB::HaveBackEnd() {
  if (m_nDBType == DB_ADO) {
    if (m_pVxAdoEx) return true;
    VX_WATCH_ERROR(vxdb::kModule, "m_pVxAdoEx");
    Log(WATCH_ERROR, "还没有初始化ADO数据库操作组件");
    return false;
  }
  if (m_nDBType == DB_MYSQL) {
    if (m_pVxMySqlEx) return true;
    VX_WATCH_ERROR(vxdb::kModule, "m_pVxMySqlEx");
    Log(WATCH_ERROR, "还没有初始化MySql数据库操作组件");
    return false;
  }
  Log(WATCH_ERROR, "还没有连接数据库");
  return false;
}

bool CVxDB::IsJetConnectString(const char* lpConnectString) {
  std::optional<std::string_view> provider =
      vxdb::ConnectionStringValue(lpConnectString ? lpConnectString : "", "provider");
  if (!provider) return false;
  std::string value;
  for (char c : vxdb::Lower(*provider))
    if (c != ' ' && c != '\t' && c != '"' && c != '\'') value += c;
  return value.rfind("microsoft.jet.oledb", 0) == 0;
}

int CVxDB::Connect(const char* lpConnectString) {
  if (IsJetConnectString(lpConnectString)) {
    // The battery pages' database is the suite's own: one set of tables, always live.
    const std::string name = vxdb::SuiteDbSetting("DB_NAME"), host = vxdb::SuiteDbSetting("DB_HOST");
    const std::string user = vxdb::SuiteDbSetting("DB_USER"), pass = vxdb::SuiteDbPassword();
    return Connect(name.c_str(), host.c_str(), user.c_str(), pass.c_str());
  }
  m_nDBType = DB_ADO;
  if (!HaveBackEnd()) return 0;
  return m_pVxAdoEx->Connect(lpConnectString);
}

int CVxDB::Connect(const char* lpDbName, const char* lpHost, const char* lpUser, const char* lpPassword) {
  m_nDBType = DB_MYSQL;
  if (!HaveBackEnd()) return 0;
  return m_pVxMySqlEx->Connect(lpDbName, lpHost, lpUser, lpPassword);
}

int CVxDB::Open(const char* lpSQLString, VxSqlLog log) {
  ++m_counts.open;
  // A failed Open never leaves the rows of an earlier query behind.
  if (m_pVxMySqlEx) m_pVxMySqlEx->DropResult();
  if (!HaveBackEnd()) return 0;
  int rc = m_nDBType == DB_ADO ? m_pVxAdoEx->Open(lpSQLString, log) : m_pVxMySqlEx->Open(lpSQLString, log);
  if (rc) Log(WATCH_INFO, "打开数据集，执行语句是:%s", vxdb::LoggedStatement(lpSQLString, log));
  return rc;
}

int CVxDB::MoveFirst() {
  if (!HaveBackEnd()) return 0;
  int rc = m_nDBType == DB_ADO ? m_pVxAdoEx->MoveFirst() : m_pVxMySqlEx->MoveFirst();
  if (rc) Log(WATCH_INFO, "移动记录到首纪录");
  return rc;
}

int CVxDB::MoveNext() {
  if (!HaveBackEnd()) return 0;
  int rc = m_nDBType == DB_ADO ? m_pVxAdoEx->MoveNext() : m_pVxMySqlEx->MoveNext();
  if (rc) Log(WATCH_INFO, "向下移动一条记录");
  return rc;
}

int CVxDB::IsEof() {
  if (!HaveBackEnd()) return 1;  // a read loop must end
  int rc = m_nDBType == DB_ADO ? m_pVxAdoEx->IsEof() : m_pVxMySqlEx->IsEof();
  Log(WATCH_INFO, "是否是数据集末尾");
  return rc;
}

int CVxDB::GetRecordCount() {
  if (!HaveBackEnd()) return 0;
  int n = m_nDBType == DB_ADO ? m_pVxAdoEx->GetRecordCount() : m_pVxMySqlEx->GetRecordCount();
  Log(WATCH_INFO, "得到的数据集记录数是%d条", n);
  return n;
}

int CVxDB::GetIntValue(const char* lpFieldName) {
  if (!HaveBackEnd()) return 0;
  int v = m_nDBType == DB_ADO ? m_pVxAdoEx->GetIntValue(lpFieldName)
                              : vxp::ini::ParseLeadingInt(m_pVxMySqlEx->GetText(lpFieldName).value_or(""));
  Log(WATCH_INFO, "得到字段%s的值:%d", Name(lpFieldName), v);
  return v;
}

float CVxDB::GetFloatValue(const char* lpFieldName) {
  if (!HaveBackEnd()) return 0.0f;
  float v = m_nDBType == DB_ADO ? m_pVxAdoEx->GetFloatValue(lpFieldName)
                                : vxdb::LeadingFloat(m_pVxMySqlEx->GetText(lpFieldName).value_or(""));
  Log(WATCH_INFO, "得到字段%s的值:%f", Name(lpFieldName), static_cast<double>(v));
  return v;
}

const char* CVxDB::GetStringValue(const char* lpFieldName) {
  m_strLastValue.clear();
  if (!HaveBackEnd()) return m_strLastValue.c_str();
  if (m_nDBType == DB_ADO)
    m_strLastValue = m_pVxAdoEx->GetStringValue(lpFieldName);
  else
    m_strLastValue = std::string(m_pVxMySqlEx->GetText(lpFieldName).value_or(""));
  Log(WATCH_INFO, "得到字段%s的值:%s", Name(lpFieldName), m_strLastValue.c_str());
  return m_strLastValue.c_str();
}

SYSTEMTIME CVxDB::GetDateTimeValue(const char* lpFieldName) {
  if (!HaveBackEnd()) return kDefaultDate;
  SYSTEMTIME st = kDefaultDate;
  if (m_nDBType == DB_ADO) {
    st = m_pVxAdoEx->GetDateTimeValue(lpFieldName);
  } else if (!vxdb::ParseDateTime(m_pVxMySqlEx->GetText(lpFieldName).value_or(""), st)) {
    st = kDefaultDate;
  }
  Log(WATCH_INFO, "提取字段%s的值", Name(lpFieldName));
  return st;
}

int CVxDB::ExecuteSQL(const char* lpSQLString, VxSqlLog log) {
  ++m_counts.execute;
  if (!HaveBackEnd()) return 0;
  int rc = m_nDBType == DB_ADO ? m_pVxAdoEx->ExecuteSQL(lpSQLString, log) : m_pVxMySqlEx->ExecuteSQL(lpSQLString, log);
  if (rc) Log(WATCH_INFO, "执行SQL语句是:%s", vxdb::LoggedStatement(lpSQLString, log));
  return rc;
}

int CVxDB::ExecuteSQL(const char* lpSQLString, const std::vector<std::string>& values, VxSqlLog log) {
  ++m_counts.execute;
  if (!HaveBackEnd()) return 0;
  int rc = m_nDBType == DB_ADO ? m_pVxAdoEx->ExecuteSQL(lpSQLString, values, log)
                               : m_pVxMySqlEx->ExecuteSQL(lpSQLString, values, log);
  if (rc) Log(WATCH_INFO, "执行SQL语句是:%s", vxdb::LoggedStatement(lpSQLString, log));
  return rc;
}

bool CVxDB::ConnectionLost() const { return m_nDBType == DB_MYSQL && m_pVxMySqlEx && m_pVxMySqlEx->ConnectionLost(); }

std::string CVxDB::EscapeString(std::string_view text) const {
  if (m_nDBType == DB_MYSQL && m_pVxMySqlEx) return m_pVxMySqlEx->Escape(text);
  return CVxAdoEx::Escape(text);
}

std::optional<std::string> CVxDB::QuoteIdentifier(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return std::nullopt;
  }
  return "`" + std::string(name) + "`";
}

std::string CVxDB::SqlNumber(double value, int precision) {
  if (!std::isfinite(value)) return "NULL";
  if (precision < 0 || precision > 20) precision = precision < 0 ? 6 : 20;
  char buf[400];  // the largest double in fixed notation with its decimals
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  if (r.ec != std::errc()) return "NULL";
  return std::string(buf, r.ptr);
}

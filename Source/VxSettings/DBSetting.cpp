#include "VxSettings/DBSetting.h"

#include "SuiteDatabase.h"

std::string GetDBName() { return vxdb::SuiteDbSetting("DB_NAME"); }
std::string GetDBHost() { return vxdb::SuiteDbSetting("DB_HOST"); }
std::string GetDBUser() { return vxdb::SuiteDbSetting("DB_USER"); }
std::string GetDBPass() { return vxdb::SuiteDbPassword(); }

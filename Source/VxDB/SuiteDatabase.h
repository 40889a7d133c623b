// The suite's database settings: WattloreSE.ini [DATABASE] in the program folder.
#pragma once

#include <string>

namespace vxdb {

// DB_NAME, DB_HOST or DB_USER, cut to 63 bytes; empty when the file or key is missing.
std::string SuiteDbSetting(const char* key);
// DB_PASS in clear, or unprotected from its "enc1:" form (not cut); a protected value
// that cannot be unprotected gives the empty text and a watch line. Never logged.
std::string SuiteDbPassword();

}  // namespace vxdb

// The database credentials of WattloreSE.ini [DATABASE] in the program folder, in the
// order CVxDB::Connect takes them. A missing file or key gives the empty text; each
// value is cut to 63 bytes.
#pragma once

#include <string>

std::string GetDBName();
std::string GetDBHost();
std::string GetDBUser();
// In clear text or in the protected form "enc1:..." (not cut); a protected value that
// cannot be unprotected gives the empty text and a watch line. Never logged.
std::string GetDBPass();

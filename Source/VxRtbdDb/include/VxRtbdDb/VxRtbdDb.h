// The record store: the latest value of each data id in a Berkeley DB database on
// disk, one record per id (key: the id, least significant byte first; data: the
// value's flat form). Settings: vxrtbddb.ini in the program folder, section SYSTEM:
// DB_HOME (folder of the store folders; empty: the program folder) and DBTYPE
// (1 B-tree, the default, or 2 hash).
#pragma once

#include <memory>

#include "VxData.h"

class CVxRtbdDbStore;

class CVxRtbdDb {
 public:
  CVxRtbdDb();
  ~CVxRtbdDb();
  CVxRtbdDb(const CVxRtbdDb&) = delete;
  CVxRtbdDb& operator=(const CVxRtbdDb&) = delete;

  // Opens (creating when missing) the store in <DB_HOME>Rtdb_<name>; '/', '\', '*',
  // '%' and ".." in the name become '_'. 1 when open, else 0.
  int RtDbOpen(const char* name);
  // 1 when written; 0 for id 0, an unchanged value or a failure. Control commands
  // (kind 4) and program commands (kind 15, code 0x1001 and above but 0x1005) are
  // always written; other values count as unchanged when the stored one has the same
  // type and equal value (numbers compared as 32-bit integers, texts by characters).
  int SetData(CVxkData& item);
  // 1 when the item's record was found and loaded into it.
  int GetData(CVxkData& item);
  // SetData for every item in order; 1.
  int SetDataGroup(CVxkDataGroup& group);
  // Empty group: every stored value is added (in the order of the keys); otherwise
  // each item is refreshed from its record. 0 when reading the records failed.
  int GetDataGroup(CVxkDataGroup& group);
  // Closes the store and deletes its folder (a given name names the store, else the
  // open one). 0 when no name is known or the folder cannot be removed.
  int CloseAndRemove(const char* name);

 private:
  std::unique_ptr<CVxRtbdDbStore> m_pStore;
};

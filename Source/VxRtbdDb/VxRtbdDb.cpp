#include "VxRtbdDb/VxRtbdDb.h"

#include <db_cxx.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "VxAPI.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Profile.h"

namespace {

constexpr const char* kModule = "VxRtBddb.dll";
constexpr const char* kPrefix = "Rtdb_";
// The longest flat form: a 65535-byte value and its 11 bytes of framing.
constexpr int kMaxRecord = 0xFFFF + 11;

#define RTDB_LOG(...) (InitWatch(kModule, WATCH_ERROR), Watch(__VA_ARGS__))

std::string CleanName(const std::string& name) {
  std::string s = name;
  for (char& c : s)
    if (c == '\\' || c == '/' || c == '*' || c == '%') c = '_';
  for (size_t at; (at = s.find("..")) != std::string::npos;) s.replace(at, 2, "__");
  return s;
}

std::string HomeFor(const std::string& cleaned) {
  std::string ini = vxp::ProgramFolder() + "vxrtbddb.ini";
  std::string folder = vxp::NormalizePath(vxp::ini::ReadString(ini, "SYSTEM", "DB_HOME"));
  if (folder.empty()) folder = vxp::ProgramFolder();
  // A folder written without its trailing separator still names the folder.
  if (folder.back() != '/') folder += '/';
  return folder + kPrefix + cleaned;
}

DBTYPE AccessMethod() {
  int type = vxp::ini::ReadInt(vxp::ProgramFolder() + "vxrtbddb.ini", "SYSTEM", "DBTYPE", DB_BTREE);
  if (type == DB_BTREE || type == DB_HASH) return DBTYPE(type);
  // Record numbers and queues key by position, not by a data id.
  RTDB_LOG("DBTYPE %d is not a keyed access method, B-tree used \n", type);
  return DB_BTREE;
}

// The key bytes of an id, least significant first whatever the host order.
struct IdKey {
  explicit IdKey(UINT id) : bytes{BYTE(id), BYTE(id >> 8), BYTE(id >> 16), BYTE(id >> 24)}, dbt(bytes, 4) {}
  BYTE bytes[4];
  Dbt dbt;
};

Dbt UserBuffer(std::vector<BYTE>& buf) {
  Dbt d(buf.data(), 0);
  d.set_ulen(u_int32_t(buf.size()));
  d.set_flags(DB_DBT_USERMEM);
  return d;
}

}  // namespace

class CVxRtbdDbStore {
 public:
  ~CVxRtbdDbStore() { Close(); }

  void CloseDb() {
    if (!db) return;
    try {
      db->close(0);
    } catch (DbException& e) {
      RTDB_LOG("RtBdClose DB: %s Error:%s \n", name.c_str(), e.what());
    }
    db.reset();
  }

  void Close() {
    CloseDb();
    if (!env) return;
    try {
      env->close(0);
    } catch (DbException& e) {
      RTDB_LOG("RtDbClose DB: %s \n", e.what());
    }
    env.reset();
  }

  // Reads the record of `id` into the buffer; its size, 0 when absent. Throws.
  u_int32_t Read(UINT id, std::vector<BYTE>& buf) {
    IdKey key(id);
    Dbt data = UserBuffer(buf);
    if (db->get(nullptr, &key.dbt, &data, 0) != 0) return 0;
    return data.get_size();
  }

  std::string name;  // cleaned, set by a successful open or by CloseAndRemove
  std::string home;
  std::unique_ptr<DbEnv> env;
  std::unique_ptr<Db> db;
};

CVxRtbdDb::CVxRtbdDb() : m_pStore(std::make_unique<CVxRtbdDbStore>()) {
  RTDB_LOG("Create Rtbddb By Owner Thread.%d \n", int(gettid()));
}

CVxRtbdDb::~CVxRtbdDb() {
  RTDB_LOG("Release Rtbddb By Owner Thread.%d \n", int(gettid()));
}

int CVxRtbdDb::RtDbOpen(const char* name) {
  CVxRtbdDbStore& s = *m_pStore;
  s.Close();
  s.name.clear();  // known again only after a successful open
  if (!name || !*name) return 0;
  std::string cleaned = CleanName(name);
  s.home = HomeFor(cleaned);
  RTDB_LOG("Init RTBDDB:%s \n", s.home.c_str());

  struct stat st {};
  if (stat(s.home.c_str(), &st) != 0 && mkdir(s.home.c_str(), 0700) != 0) {
    if (errno == ENOENT)
      RTDB_LOG("CreateDirectory Failed: %s Detail: One or more intermediate directories do not exist; this function will only create the final directory in the path.\n", s.home.c_str());
    else if (errno == EEXIST)
      RTDB_LOG("CreateDirectory Failed: %s Detail: The specified directory already exists.\n", s.home.c_str());
    else
      RTDB_LOG("CreateDirectory Failed: %s Detail: Unknown and not expect error.\n", s.home.c_str());
  }

  try {
    s.env = std::make_unique<DbEnv>(0u);
    s.env->open(s.home.c_str(), DB_CREATE | DB_THREAD | DB_INIT_LOCK | DB_INIT_MPOOL, 0600);
  } catch (DbException& e) {
    RTDB_LOG("RtDbOpen DB: %s \n", e.what());
    s.Close();
    return 0;
  }

  try {
    s.db = std::make_unique<Db>(s.env.get(), 0u);
    s.db->open(nullptr, cleaned.c_str(), nullptr, AccessMethod(), DB_CREATE | DB_THREAD, 0600);
  } catch (DbException& e) {
    RTDB_LOG("RtBdOpen DB: %s Error:%s \n", cleaned.c_str(), e.what());
    s.Close();
    return 0;
  } catch (...) {
    RTDB_LOG("ERROR @OPEN DB ");
    s.Close();
    return 0;
  }
  s.name = cleaned;
  return 1;
}

int CVxRtbdDb::SetData(CVxkData& item) {
  CVxRtbdDbStore& s = *m_pStore;
  UINT id = item.GetID();
  if (id == 0 || !s.db) return 0;
  UINT kind = VxDataKind(id), code = VxDataCode(id);
  bool always = kind == DATA_KIND_COMMAND || (kind == DATA_KIND_SYSTEM && code >= 0x1001 && code != 0x1005);
  std::vector<BYTE> buf(kMaxRecord);
  try {
    if (!always) {
      CVxkData stored;
      u_int32_t size = s.Read(id, buf);
      if (size && stored.SetSerializeData(buf.data(), int(size)) == int(size) &&
          stored.GetType() == item.GetType()) {
        BYTE type = item.GetType();
        if (type < RD_string && stored.Get_int() == item.Get_int()) return 0;
        if (type == RD_string && std::string(stored.Get_string()) == item.Get_string()) return 0;
      }
    }
    int size = item.GetSerializeData(buf.data(), int(buf.size()));
    if (size <= 0) return 0;
    IdKey key(id);
    Dbt data(buf.data(), u_int32_t(size));
    if (s.db->put(nullptr, &key.dbt, &data, 0) == DB_KEYEXIST) {
      RTDB_LOG("Key  already exists.\n");
      return 0;
    }
  } catch (DbException& e) {
    RTDB_LOG("SetData: %s ID:%d \n", e.what(), int(id));
    return 0;
  }
  return 1;
}

int CVxRtbdDb::GetData(CVxkData& item) {
  CVxRtbdDbStore& s = *m_pStore;
  UINT id = item.GetID();
  if (id == 0 || !s.db) return 0;
  std::vector<BYTE> buf(kMaxRecord);
  u_int32_t size = 0;
  try {
    size = s.Read(id, buf);
  } catch (DbException& e) {
    RTDB_LOG("RTBDDB GetData: %s Size:%d Key: %d \n", e.what(), int(buf.size()), int(id));
    return 0;
  }
  // A damaged record leaves the item as it was and is not reported as found.
  return size && item.SetSerializeData(buf.data(), int(size)) == int(size) ? 1 : 0;
}

int CVxRtbdDb::SetDataGroup(CVxkDataGroup& group) {
  for (int i = 0; i < group.GetSize(); ++i) {
    CVxkData item = group.GetAt(i);
    SetData(item);
  }
  return 1;
}

int CVxRtbdDb::GetDataGroup(CVxkDataGroup& group) {
  CVxRtbdDbStore& s = *m_pStore;
  if (!s.db) return 0;
  if (!group.IsEmpty()) {
    for (int i = 0; i < group.GetSize(); ++i) {
      CVxkData item = group.GetAt(i);
      if (GetData(item)) group.SetAt(i, item);
    }
    return 1;
  }
  Dbc* cursor = nullptr;
  std::vector<BYTE> keyBuf(4), buf(kMaxRecord);
  try {
    s.db->cursor(nullptr, &cursor, 0);
    for (;;) {
      Dbt key = UserBuffer(keyBuf), data = UserBuffer(buf);
      if (cursor->get(&key, &data, DB_NEXT) != 0) break;
      if (data.get_size() == 0) continue;
      CVxkData item;
      item.SetID(0);
      item.SetSerializeData(buf.data(), int(data.get_size()));
      if (item.GetID() == 0)
        RTDB_LOG("RTBDDB GetDataGroup error occurre ....ID ==0 EXIST,NOT EXPECT");
      else
        group.Add(item);
    }
    cursor->close();
  } catch (DbException& e) {
    RTDB_LOG("RTBDDB GetDataGroup: %s  \n", e.what());
    if (cursor) {
      try {
        cursor->close();
      } catch (DbException&) {
      }
    }
    return 0;
  }
  return 1;
}

int CVxRtbdDb::CloseAndRemove(const char* name) {
  CVxRtbdDbStore& s = *m_pStore;
  s.CloseDb();
  if (name && *name) {
    std::string cleaned = CleanName(name);
    if (cleaned != s.name || s.home.empty()) {
      s.name = cleaned;
      s.home = HomeFor(cleaned);
      RTDB_LOG("Remove: Get Ini DbPath:%s \n", s.home.c_str());
    }
  } else if (s.name.empty()) {
    RTDB_LOG("数据库未打开的情况下，删除数据库必须指定数据库名称\n");
    return 0;
  }
  s.Close();

  namespace fs = std::filesystem;
  // Whatever the settings say, only a store folder is ever deleted.
  std::string last = fs::path(s.home).lexically_normal().filename().string();
  if (last.rfind(kPrefix, 0) != 0) {
    RTDB_LOG("Can't be removed rtdb Directory:%s,Detail: %s \n ", s.home.c_str(), "not a record store folder");
    return 0;
  }
  std::error_code ec;
  fs::remove_all(s.home, ec);
  if (ec) {
    RTDB_LOG("Can't be removed rtdb Directory:%s,Detail: %s \n ", s.home.c_str(), ec.message().c_str());
    return 0;
  }
  s.name.clear();
  s.home.clear();
  return 1;
}

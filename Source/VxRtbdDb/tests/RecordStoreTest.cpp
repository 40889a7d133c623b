#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "VxRtbdDb/VxRtbdDb.h"
#include "WattloreTesting/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class RecordStore : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override { ASSERT_EQ(db_.RtDbOpen("store"), 1); }
  CVxRtbdDb db_;
};

constexpr UINT kMeasure = VxMakeDataID(7, DATA_KIND_MEASURE, 0x21);

// Each row writes `first`, then `second` to a fresh id and says whether the second
// write happens; the record then holds the second value or still the first.
TEST_F(RecordStore, UnchangedValuesAreNotWrittenAgain) {
  struct Case {
    const char* what;
    UINT id;
    CVxkData first, second;
    int written;
  };
  const BYTE bytes[] = {1, 2, 3};
  const Case cases[] = {
      {"same int", kMeasure, CVxkData(5, 0), CVxkData(5, 0), 0},
      {"other int", kMeasure, CVxkData(5, 0), CVxkData(6, 0), 1},
      {"7.2 after 7.9", kMeasure, CVxkData(7.9f, 0), CVxkData(7.2f, 0), 0},
      {"8.1 after 7.9", kMeasure, CVxkData(7.9f, 0), CVxkData(8.1f, 0), 1},
      {"same text", kMeasure, CVxkData("abc", 0), CVxkData("abc", 0), 0},
      {"other text", kMeasure, CVxkData("abc", 0), CVxkData("abd", 0), 1},
      {"same value, other type", kMeasure, CVxkData(5, 0), CVxkData(short(5), 0), 1},
      {"same buffer", kMeasure, CVxkData(bytes, 3, 0), CVxkData(bytes, 3, 0), 1},
      {"control command", VxMakeDataID(7, DATA_KIND_COMMAND, 0x21), CVxkData(5, 0), CVxkData(5, 0), 1},
      {"program command", VxMakeDataID(0, DATA_KIND_SYSTEM, 0x1001), CVxkData(1, 0), CVxkData(1, 0), 1},
      {"program command 0x1080", VxMakeDataID(0, DATA_KIND_SYSTEM, 0x1080), CVxkData(0, 0), CVxkData(0, 0), 1},
      {"connected state", VxMakeDataID(7, DATA_KIND_SYSTEM, 0x1005), CVxkData(1, 0), CVxkData(1, 0), 0},
      {"system value below 0x1001", VxMakeDataID(7, DATA_KIND_SYSTEM, 0x1000), CVxkData(1, 0), CVxkData(1, 0), 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(db_.CloseAndRemove(nullptr), 1);
    ASSERT_EQ(db_.RtDbOpen("store"), 1);
    CVxkData first = c.first, second = c.second;
    first.SetID(c.id);
    second.SetID(c.id);
    EXPECT_EQ(db_.SetData(first), 1) << c.what;
    EXPECT_EQ(db_.SetData(second), c.written) << c.what;
    CVxkData back;
    back.SetID(c.id);
    ASSERT_EQ(db_.GetData(back), 1) << c.what;
    const CVxkData& want = c.written ? second : first;
    EXPECT_EQ(back.GetType(), want.GetType()) << c.what;
    EXPECT_EQ(back.Get_double(), want.Get_double()) << c.what;
    if (want.GetType() == RD_string) {
      EXPECT_STREQ(back.Get_string(), want.Get_string()) << c.what;
    }
  }
}

TEST_F(RecordStore, IdZeroAndClosedStore) {
  CVxkData zero(5, 0);
  EXPECT_EQ(db_.SetData(zero), 0);
  EXPECT_EQ(db_.GetData(zero), 0);
  CVxkData missing(9, kMeasure);
  EXPECT_EQ(db_.GetData(missing), 0);
  EXPECT_EQ(missing.Get_int(), 9);

  CVxRtbdDb closed;
  CVxkData item(5, kMeasure);
  CVxkDataGroup group;
  EXPECT_EQ(closed.SetData(item), 0);
  EXPECT_EQ(closed.GetData(item), 0);
  EXPECT_EQ(closed.GetDataGroup(group), 0);
}

// The walk follows the access method's key order: keys are compared byte by byte,
// least significant byte first.
TEST_F(RecordStore, GroupsWrittenWalkedAndRefreshed) {
  CVxkDataGroup in;
  in.Add(2, VxMakeDataID(6, DATA_KIND_MEASURE, 0x0002));
  in.Add("text", VxMakeDataID(5, DATA_KIND_MEASURE, 0x0001));
  in.Add(3.5, VxMakeDataID(4, DATA_KIND_MEASURE, 0x0003));
  ASSERT_EQ(db_.SetDataGroup(in), 1);

  CVxkDataGroup all;
  ASSERT_EQ(db_.GetDataGroup(all), 1);
  ASSERT_EQ(all.GetSize(), 3);
  EXPECT_EQ(all.GetID(0), VxMakeDataID(5, DATA_KIND_MEASURE, 0x0001));
  EXPECT_EQ(all.GetID(1), VxMakeDataID(6, DATA_KIND_MEASURE, 0x0002));
  EXPECT_EQ(all.GetID(2), VxMakeDataID(4, DATA_KIND_MEASURE, 0x0003));
  EXPECT_STREQ(all.GetAt(0).Get_string(), "text");
  EXPECT_EQ(all.GetAt(1).Get_int(), 2);
  EXPECT_EQ(all.GetAt(2).Get_double(), 3.5);

  CVxkDataGroup some;
  some.Add(0, VxMakeDataID(6, DATA_KIND_MEASURE, 0x0002));
  some.Add(42, VxMakeDataID(9, DATA_KIND_MEASURE, 0x0009));  // not stored: keeps its value
  ASSERT_EQ(db_.GetDataGroup(some), 1);
  ASSERT_EQ(some.GetSize(), 2);
  EXPECT_EQ(some.GetAt(0).Get_int(), 2);
  EXPECT_EQ(some.GetAt(1).Get_int(), 42);
}

TEST_F(RecordStore, ValuesSurviveReopeningAndLongestTextFits) {
  std::string longest(65534, 'x');
  CVxkData text(longest.c_str(), kMeasure);
  ASSERT_EQ(text.GetLength(), 65535);
  ASSERT_EQ(db_.SetData(text), 1);
  {
    CVxRtbdDb other;
    ASSERT_EQ(other.RtDbOpen("store"), 1);  // a second handle on the same store
  }
  ASSERT_EQ(db_.RtDbOpen("store"), 1);
  CVxkData back;
  back.SetID(kMeasure);
  ASSERT_EQ(db_.GetData(back), 1);
  EXPECT_EQ(std::string(back.Get_string()), longest);
}

class RecordStoreFolders : public wtest::ProgramFolderTest {};

TEST_F(RecordStoreFolders, NamesAreCleanedAndDbHomeIsAFolder) {
  fs::create_directories(folder_.File("data"));
  struct Case {
    const char* dbHome;  // null: no settings file
    const char* name;
    std::string folder;
  };
  const Case cases[] = {
      {nullptr, "plain", folder_.File("Rtdb_plain")},
      {nullptr, "a\\b*c%d", folder_.File("Rtdb_a_b_c_d")},
      {nullptr, "../up", folder_.File("Rtdb____up")},
      {nullptr, "..", folder_.File("Rtdb___")},
      {"", "plain", folder_.File("Rtdb_plain")},
      {"data/", "x", folder_.File("data/Rtdb_x")},
      {"data", "x", folder_.File("data/Rtdb_x")},
      {"data\\", "y", folder_.File("data/Rtdb_y")},
  };
  for (const Case& c : cases) {
    std::string dbHome = c.dbHome ? std::string(c.dbHome) : "";
    if (!dbHome.empty() && dbHome.front() != '/') dbHome = folder_.Path() + dbHome;
    if (c.dbHome) folder_.WriteFile("vxrtbddb.ini", "[SYSTEM]\r\nDB_HOME=" + dbHome + "\r\n");
    CVxRtbdDb db;
    ASSERT_EQ(db.RtDbOpen(c.name), 1) << c.name;
    CVxkData item(1, kMeasure);
    EXPECT_EQ(db.SetData(item), 1) << c.name;
    struct stat st {};
    ASSERT_EQ(stat(c.folder.c_str(), &st), 0) << c.folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.folder;
    ASSERT_EQ(db.CloseAndRemove(nullptr), 1) << c.name;
    EXPECT_FALSE(fs::exists(c.folder)) << c.folder;
    fs::remove(folder_.File("vxrtbddb.ini"));
  }
}

TEST_F(RecordStoreFolders, RemovingDeletesOnlyTheStoreFolder) {
  folder_.WriteFile("keep.txt", "keep");
  fs::create_directories(folder_.File("victim"));
  folder_.WriteFile("victim/file", "keep");

  CVxRtbdDb never;
  EXPECT_EQ(never.CloseAndRemove(nullptr), 0);  // no name known

  for (const char* name : {"..", "../victim", "/victim", "*", "victim/.."}) {
    CVxRtbdDb db;
    EXPECT_EQ(db.CloseAndRemove(name), 1) << name;  // a store folder that is not there
  }
  CVxRtbdDb opened;
  ASSERT_EQ(opened.RtDbOpen("live"), 1);
  CVxRtbdDb other;
  ASSERT_EQ(other.CloseAndRemove("live"), 1);  // by name, without opening it
  EXPECT_FALSE(fs::exists(folder_.File("Rtdb_live")));

  EXPECT_EQ(folder_.ReadFile("keep.txt"), "keep");
  EXPECT_EQ(folder_.ReadFile("victim/file"), "keep");
}

TEST_F(RecordStoreFolders, AccessMethods) {
  // 1 B-tree and 2 hash are kept; record numbers (3), queues (4) and anything else
  // fall back to a B-tree.
  for (const char* type : {"1", "2", "3", "4", "0"}) {
    folder_.WriteFile("vxrtbddb.ini", std::string("[SYSTEM]\r\nDBTYPE=") + type + "\r\n");
    CVxRtbdDb db;
    ASSERT_EQ(db.RtDbOpen("m"), 1) << type;
    // A record-number method would fill the gap up to this id with empty records.
    CVxkData item(17, VxMakeDataID(0x100, DATA_KIND_MEASURE, 0x0001));
    ASSERT_EQ(db.SetData(item), 1) << type;
    CVxkData back;
    back.SetID(item.GetID());
    ASSERT_EQ(db.GetData(back), 1) << type;
    EXPECT_EQ(back.Get_int(), 17);
    EXPECT_LT(fs::file_size(folder_.File("Rtdb_m/m")), 1u << 20) << type;
    ASSERT_EQ(db.CloseAndRemove(nullptr), 1);
  }
}

}  // namespace

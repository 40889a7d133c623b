#include <gtest/gtest.h>

#include "CrisisSettings.h"
#include "VxCrisis/CrisisChannel.h"
#include "WattloreTesting/TestSupport.h"

namespace {

struct Expected {
  UINT id;
  BYTE type;
  long value;
};

void ExpectGroup(const CVxkDataGroup& g, const std::vector<Expected>& items) {
  ASSERT_EQ(g.GetSize(), static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(VxFormatDataID(items[i].id));
    EXPECT_EQ(g.GetID(static_cast<int>(i)), items[i].id);
    EXPECT_EQ(g.GetAt(static_cast<int>(i)).GetType(), items[i].type);
    EXPECT_EQ(g.GetAt(static_cast<int>(i)).Get_long(), items[i].value);
  }
}

class CrisisSettingsTest : public wtest::ProgramFolderTest {};

TEST_F(CrisisSettingsTest, MissingSectionGivesTheDefaultsInChannelOrder) {
  folder_.WriteFile("WattloreSE.ini", "[BASE]\nPort=7001\n");
  ExpectGroup(CrisisSettingsGroup(ReadCrisisSettings(folder_.File("WattloreSE.ini"))),
              {{MSGID_CRISIS_MANAGED, RD_BYTE, 0},
               {MSGID_CRISIS_ACTTYPE, RD_BYTE, 0},
               {MSGID_CRISIS_IS_AC, RD_BYTE, 1},
               {MSGID_CRISIS_IS_BATLOW, RD_BYTE, 1},
               {MSGID_CRISIS_IS_UPSOFF, RD_BYTE, 1},
               {MSGID_CRISIS_AC_DELAY, RD_UINT, 60},
               {MSGID_CRISIS_BATLOW_DELAY, RD_UINT, 60},
               {MSGID_CRISIS_UPSOFF_DELAY, RD_UINT, 60},
               {MSGID_CRISIS_AUTOSAVE, RD_BYTE, 1}});
}

TEST_F(CrisisSettingsTest, SwitchesKeepTheLowByteAndDelaysTheirValue) {
  folder_.WriteFile("WattloreSE.ini",
                    "[ServiceCrisis]\nshutdown_type=1\nbIsAC=257\nACTime=300\nbIsBatVolLow=0\nBatVolLowTime=5\n"
                    "bIsShutUPS=0\nShutUPSTime=7\nbIsAutoSave=0\n");
  ExpectGroup(CrisisSettingsGroup(ReadCrisisSettings(folder_.File("WattloreSE.ini"))),
              {{MSGID_CRISIS_MANAGED, RD_BYTE, 0},
               {MSGID_CRISIS_ACTTYPE, RD_BYTE, 1},
               {MSGID_CRISIS_IS_AC, RD_BYTE, 1},
               {MSGID_CRISIS_IS_BATLOW, RD_BYTE, 0},
               {MSGID_CRISIS_IS_UPSOFF, RD_BYTE, 0},
               {MSGID_CRISIS_AC_DELAY, RD_UINT, 300},
               {MSGID_CRISIS_BATLOW_DELAY, RD_UINT, 5},
               {MSGID_CRISIS_UPSOFF_DELAY, RD_UINT, 7},
               {MSGID_CRISIS_AUTOSAVE, RD_BYTE, 0}});
}

// The monitor's group: its items may come as int or byte; its 0x1073 is the
// save-documents switch, which goes out as 0x1078 beside a managed flag of 0.
TEST(CrisisFromMonitor, ItemsAreTakenByValueWhateverTheirType) {
  struct Case {
    const char* name;
    bool asBytes;
  };
  for (const Case& c : {Case{"ints", false}, Case{"bytes", true}}) {
    SCOPED_TRACE(c.name);
    CVxkDataGroup in;
    auto put = [&](UINT id, int v) {
      if (c.asBytes)
        in.Add(static_cast<unsigned char>(v), id);
      else
        in.Add(v, id);
    };
    in.Add("127.0.0.11", VxMakeDataID(1, DATA_KIND_SYSTEM, 0x1065));
    put(MSGID_CRISIS_ACTTYPE, 1);
    put(MSGID_CRISIS_IS_AC, 1);
    put(MSGID_CRISIS_IS_BATLOW, 0);
    put(MSGID_CRISIS_IS_UPSOFF, 1);
    put(MSGID_CRISIS_MANAGED, 1);
    in.Add(90L, MSGID_CRISIS_BATLOW_DELAY);
    in.Add(120L, MSGID_CRISIS_UPSOFF_DELAY);  // no mains-failure delay: the switch was off
    ExpectGroup(CrisisSettingsGroup(CrisisSettingsFromMonitor(in)),
                {{MSGID_CRISIS_MANAGED, RD_BYTE, 0},
                 {MSGID_CRISIS_ACTTYPE, RD_BYTE, 1},
                 {MSGID_CRISIS_IS_AC, RD_BYTE, 1},
                 {MSGID_CRISIS_IS_BATLOW, RD_BYTE, 0},
                 {MSGID_CRISIS_IS_UPSOFF, RD_BYTE, 1},
                 {MSGID_CRISIS_AC_DELAY, RD_UINT, 0},
                 {MSGID_CRISIS_BATLOW_DELAY, RD_UINT, 90},
                 {MSGID_CRISIS_UPSOFF_DELAY, RD_UINT, 120},
                 {MSGID_CRISIS_AUTOSAVE, RD_BYTE, 1}});
  }
}

}  // namespace

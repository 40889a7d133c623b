#include <gtest/gtest.h>

#include "VxPlatform/Power.h"
#include "VxPlatform/Profile.h"
#include "WattloreTesting/RecordingPower.h"
#include "WattloreTesting/TestSupport.h"

namespace {

using Words = std::vector<std::string>;

TEST(Power, CommandLineWords) {
  struct Case {
    const char* line;
    Words words;
  } cases[] = {
      {"systemctl poweroff", {"systemctl", "poweroff"}},
      {"  a \t b  ", {"a", "b"}},
      {"\"/opt/my tools/off\" now", {"/opt/my tools/off", "now"}},
      {"x \"\" y", {"x", "", "y"}},  // an empty quoted word stays a word
      {"a;b $(id)", {"a;b", "$(id)"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(vxp::SplitCommandLine(c.line), c.words) << c.line;
}

class PowerFolder : public wtest::ProgramFolderTest {};

TEST_F(PowerFolder, DefaultsAndConfiguredCommands) {
  EXPECT_EQ(vxp::PowerCommand(vxp::PowerAction::PowerOff), (Words{"systemctl", "poweroff"}));
  EXPECT_EQ(vxp::PowerCommand(vxp::PowerAction::Hibernate), (Words{"systemctl", "hibernate"}));
  EXPECT_EQ(vxp::PowerCommand(vxp::PowerAction::LogOff), (Words{"loginctl", "terminate-session"}));
  EXPECT_EQ(vxp::PowerCommand(vxp::PowerAction::PowerOffForced), (Words{"systemctl", "poweroff", "-i"}));
  vxp::ini::WriteString(folder_.File("WattloreSE.ini"), "Power", "Reboot", "/sbin/custom -r");
  vxp::ini::WriteString(folder_.File("WattloreSE.ini"), "power", "poweroff", "");
  EXPECT_EQ(vxp::PowerCommand(vxp::PowerAction::Reboot), (Words{"/sbin/custom", "-r"}));
  EXPECT_TRUE(vxp::PowerCommand(vxp::PowerAction::PowerOff).empty());  // switched off
  EXPECT_EQ(vxp::RunPowerCommand({}), -1);
}

TEST_F(PowerFolder, RunsTheConfiguredCommandWithoutAShell) {
  wtest::RecordingPower power(folder_);
  EXPECT_EQ(vxp::RunPowerCommand(vxp::PowerCommand(vxp::PowerAction::Hibernate)), 0);
  EXPECT_EQ(vxp::RunPowerCommand(vxp::PowerCommand(vxp::PowerAction::PowerOff)), 0);
  EXPECT_EQ(vxp::RunPowerCommand(vxp::PowerCommand(vxp::PowerAction::PowerOffForced)), 0);
  EXPECT_EQ(power.Calls(), (Words{"Hibernate", "PowerOff", "PowerOffForced"}));
}

}  // namespace

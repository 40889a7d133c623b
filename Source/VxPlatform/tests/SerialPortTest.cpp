#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "VxPlatform/SerialPort.h"
#include "WattloreTesting/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class SerialPortTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    roots_.dev = folder_.File("dev");
    roots_.sysTty = folder_.File("sys");
    fs::create_directories(roots_.dev);
    fs::create_directories(roots_.sysTty);
  }
  // A device node stand-in: a link to a real character device.
  void Device(const std::string& name) { fs::create_symlink("/dev/null", roots_.dev + "/" + name); }
  void UartType(const std::string& name, const std::string& type) {
    fs::create_directories(roots_.sysTty + "/" + name);
    folder_.WriteFile("sys/" + name + "/type", type + "\n");
  }
  vxp::SerialDeviceRoots roots_;
};

TEST_F(SerialPortTest, PathFollowsMapElseLegacyName) {
  folder_.WriteFile("WattloreSE.ini", "[COMPORTS]\r\ncom3=/dev/ttyUSB0\r\nCOM4=\r\n");
  struct Case {
    int com;
    std::string want;
  } cases[] = {
      {1, roots_.dev + "/ttyS0"},
      {3, "/dev/ttyUSB0"},           // keys are case-insensitive
      {4, roots_.dev + "/ttyS3"},    // an empty entry keeps the default
      {12, roots_.dev + "/ttyS11"},
      {0, ""},
      {-1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(vxp::SerialPortPath(c.com, roots_), c.want) << "COM" << c.com;
}

TEST_F(SerialPortTest, ListsPresentPortsAscending) {
  Device("ttyS0");            // COM1, but mapped away below
  Device("ttyS1");            // COM2
  Device("ttyS2");            // COM3: a node without a UART
  UartType("ttyS2", "0");
  Device("ttyS9");            // COM10 with a UART
  UartType("ttyS9", "4");
  folder_.WriteFile("dev/ttyS5", "not a device");  // COM6
  Device("ttyS05");           // not a name the driver makes
  Device("ttyUSB0");          // USB adapters count only through the map
  Device("ttyACM0");
  folder_.WriteFile("WattloreSE.ini",
                    "[COMPORTS]\r\n"
                    "COM1=" + roots_.dev + "/missing\r\n"
                    "COM7=" + roots_.dev + "/ttyACM0\r\n"
                    "COM5=" + roots_.dev + "/ttyUSB0\r\n"
                    "COMX=" + roots_.dev + "/ttyUSB0\r\n"
                    "COM05=" + roots_.dev + "/ttyUSB0\r\n"
                    "COM20=" + folder_.File("WattloreSE.ini") + "\r\n");
  EXPECT_EQ(vxp::ListSerialPorts(roots_), (std::vector<int>{2, 5, 7, 10}));
}

TEST_F(SerialPortTest, NothingPresent) {
  EXPECT_TRUE(vxp::ListSerialPorts(roots_).empty());
  roots_.dev = folder_.File("no-such-folder");
  EXPECT_TRUE(vxp::ListSerialPorts(roots_).empty());
}

}  // namespace

// Serial ports by COM number. COMn is /dev/ttyS<n-1> unless WattloreSE.ini [COMPORTS]
// maps it to another device ("COM3=/dev/ttyUSB0"); USB adapters and pseudo-terminals
// get a number only through that map.
#pragma once

#include <string>
#include <vector>

namespace vxp {

// Where serial devices are looked for; tests point both at a private folder.
struct SerialDeviceRoots {
  std::string dev = "/dev";
  std::string sysTty = "/sys/class/tty";
};

// Device path of COM port `com`; empty for a number below 1.
std::string SerialPortPath(int com, const SerialDeviceRoots& roots = {});

// COM numbers of the serial ports present, ascending and without repeats: each mapped
// port whose device is a character device, and each COM k+1 that is not mapped and
// whose /dev/ttyS<k> is a port with a UART behind it.
std::vector<int> ListSerialPorts(const SerialDeviceRoots& roots = {});

}  // namespace vxp

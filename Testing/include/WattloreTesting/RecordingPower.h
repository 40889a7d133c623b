// A program folder whose [Power] commands only record that they ran: every test that
// can reach a shutdown path sets one up, so no test ever shuts the machine down.
#pragma once

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "VxPlatform/Power.h"
#include "VxPlatform/Profile.h"
#include "WattloreTesting/TestSupport.h"

namespace wtest {

class RecordingPower {
 public:
  // Writes the recording script into `folder` and points every [Power] key at it,
  // with the action's key as its argument.
  explicit RecordingPower(const TempProgramFolder& folder) : folder_(folder) {
    folder_.WriteFile("power-record.sh", "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/power.log\"\n");
    chmod(folder_.File("power-record.sh").c_str(), 0755);
    for (auto action : vxp::kPowerActions) {
      vxp::ini::WriteString(folder_.File("WattloreSE.ini"), "Power", vxp::PowerKey(action),
                            "\"" + folder_.File("power-record.sh") + "\" " + vxp::PowerKey(action));
    }
  }

  // The recorded calls in order, one argument line each ("PowerOff", "Hibernate"...).
  std::vector<std::string> Calls() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(folder_.File("power.log")));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

 private:
  const TempProgramFolder& folder_;
};

}  // namespace wtest

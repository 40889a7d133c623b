#include "VxPlatform/Power.h"

#include "VxPlatform/Process.h"
#include "VxPlatform/Profile.h"
#include "VxPlatform/ProgramFolder.h"

namespace vxp {

const char* PowerKey(PowerAction action) {
  switch (action) {
    case PowerAction::PowerOff: return "PowerOff";
    case PowerAction::Reboot: return "Reboot";
    case PowerAction::Hibernate: return "Hibernate";
    case PowerAction::LogOff: return "LogOff";
    case PowerAction::PowerOffForced: return "PowerOffForced";
  }
  return "PowerOff";
}

const char* DefaultPowerCommand(PowerAction action) {
  switch (action) {
    case PowerAction::PowerOff: return "systemctl poweroff";
    case PowerAction::Reboot: return "systemctl reboot";
    case PowerAction::Hibernate: return "systemctl hibernate";
    case PowerAction::LogOff: return "loginctl terminate-session";
    case PowerAction::PowerOffForced: return "systemctl poweroff -i";  // -i: inhibitors cannot veto
  }
  return "systemctl poweroff";
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> PowerCommand(PowerAction action) {
  const std::string file = ProgramFolder() + "WattloreSE.ini";
  return SplitCommandLine(ini::ReadString(file, "Power", PowerKey(action), DefaultPowerCommand(action)));
}

int RunPowerCommand(const std::vector<std::string>& command) {
  if (command.empty()) return -1;
  return RunProgram(command).exitCode;
}

}  // namespace vxp

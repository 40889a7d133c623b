// Shutting the computer down, restarting, hibernating and logging off: each runs the
// command configured in <program folder>WattloreSE.ini [Power] (keys PowerOff, Reboot,
// Hibernate, LogOff, and PowerOffForced: a power-off that no application can hold up). A command is split into words at blanks (double quotes keep a
// word together) and started without a shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vxp {

enum class PowerAction { PowerOff, Reboot, Hibernate, LogOff, PowerOffForced };

// Every action, in declaration order (for writers of the [Power] section).
inline constexpr PowerAction kPowerActions[] = {PowerAction::PowerOff, PowerAction::Reboot, PowerAction::Hibernate,
                                                PowerAction::LogOff, PowerAction::PowerOffForced};

// The key of the action in [Power] and the command used when the key is missing.
const char* PowerKey(PowerAction action);
const char* DefaultPowerCommand(PowerAction action);

// The command words as configured now; empty when the setting holds no word.
std::vector<std::string> PowerCommand(PowerAction action);

// Words of a command line: blanks separate, "..." keeps blanks inside a word.
std::vector<std::string> SplitCommandLine(std::string_view line);

// Runs `command` to its end; its exit code, -1 when it is empty or cannot start.
int RunPowerCommand(const std::vector<std::string>& command);

}  // namespace vxp

// tarnwick-cli: the window's commands for scripts, with no logic beyond arguments and printing.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tarnwick::cli {

inline constexpr int kExitClean = 0;
inline constexpr int kExitFaulty = 1;
inline constexpr int kExitUsage = 2;

// The command table as completions and the manual page must offer it: each command, and each
// of its options with the values a completion offers for it (between blanks; empty for a file
// name or a flag).
struct OptionSummary
{
    std::string name;
    std::string values;
    std::string placeholder; // as the usage names the value: "CHIP", "on|off"; empty for a flag
};

struct CommandSummary
{
    std::string name;
    std::vector<OptionSummary> options; // --json and --help included where the command has them
};

std::vector<CommandSummary> CommandTable();

// args excludes the program name. Output bytes go to out, diagnostics to err.
int Run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

} // namespace tarnwick::cli

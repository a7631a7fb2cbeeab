// tarnwick-cli: the window's commands for scripts, with no logic beyond arguments and printing.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tarnwick::cli {

inline constexpr int kExitClean = 0;
inline constexpr int kExitFaulty = 1;
inline constexpr int kExitUsage = 2;

// args excludes the program name. Output bytes go to out, diagnostics to err.
int Run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

} // namespace tarnwick::cli

// The error report by row: which rows have faults, and the row a line of the report names.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace/facts.h"

namespace tarnwick::workspace {

// List index of the row a report line names ("Row 0012  ..."), nullopt for any other line.
// The end-of-file fault names the row after the last one; the caller decides what that means.
std::optional<int> RowOfErrorLine(std::string_view line);

// Every row the faults name, by list index, with its messages in report order.
std::map<int, std::vector<std::string>> FaultsByRow(const std::vector<Fault> &faults);

} // namespace tarnwick::workspace
